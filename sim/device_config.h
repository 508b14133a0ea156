#pragma once
// Everything that makes one simulated device: its parameters, memory
// contents, CAN messages, scheduled events and the faults it should show.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Access bits of a parameter, as in the description's acl_mask.
constexpr uint8_t kAccessRead = 1;
constexpr uint8_t kAccessWrite = 2;

struct ValueRange {
    int64_t min = 0;
    int64_t max = 0;
    bool clamp = false;  // store the nearest limit (status 17) instead of refusing (status 16)
};

struct ParamSetup {
    uint32_t value = 0;
    uint8_t access = kAccessRead | kAccessWrite;
    bool is_signed = false;     // ranges compare the value as a signed number
    bool is_protected = false;  // readable and writable only after a login
    std::optional<ValueRange> range{};
};

struct ErrorEntry {
    uint16_t code = 0;
    uint16_t data = 0;
    std::optional<uint32_t> stamp{};  // a default stamp is made up when missing
};

// A table's address or size: a number, or the number of the parameter that holds it.
struct TableRef {
    uint32_t value = 0;
    bool is_parameter = false;
};

struct TableSetup {
    std::string name;
    TableRef address;
    TableRef size;             // in elements
    uint8_t element_code = 1;  // 1 char, 2 short, 4 long, 20 float
};

struct SignalLayout {
    unsigned start_bit = 0;
    unsigned bit_count = 0;
    bool is_float = false;
};

struct CanMessageLayout {
    std::string name;
    uint16_t id = 0;
    uint8_t dlc = 8;
    bool big_endian = false;
    std::vector<SignalLayout> signals;
};

struct MemoryBlock {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
};

// An unsolicited frame the device puts on the bus at a chosen time.
struct ScheduledEvent {
    enum class Kind { Greeting, BusStatus, Trap, Status, Unclaimed };
    Kind kind = Kind::Greeting;
    uint32_t arg1 = 0;  // bus status byte, trap code, status code or identifier
    uint32_t arg2 = 0;  // trap information
    uint64_t at_ms = 0;
    uint64_t period_ms = 0;  // 0: once
};

struct Faults {
    bool silent = false;                   // never answer a request
    uint32_t delay_ms = 0;                 // answer this late
    uint32_t every = 1;                    // answer only every n-th request
    std::optional<uint8_t> length{};       // answer frames with this length instead of 8
    bool other_param = false;              // answer for the next parameter number
    std::optional<uint16_t> only_param{};  // limit the faults to requests for this parameter
};

struct FlashNak {
    uint32_t block = 1;  // n-th block received in flash mode, from 1
    uint8_t code = 1;
};

struct DeviceConfig {
    uint16_t rx_id = 0x100;
    uint16_t tx_id = 0x101;
    std::map<uint16_t, ParamSetup> params;
    std::string password = "dedid";
    std::string ident = "ecu-sim simulated ECU";
    std::vector<ErrorEntry> error_log;
    std::optional<uint16_t> error_log_size{};  // else parameter 17 if given, else 16
    bool realtime_stamps = false;
    std::vector<TableSetup> tables;
    std::vector<MemoryBlock> memory;
    std::vector<ScheduledEvent> events;
    Faults faults;
    // Parameters whose reads and writes are answered with this status code
    // (bytes 4-7: the stored value) instead of being carried out.
    std::map<uint16_t, uint16_t> forced_status;
    std::optional<FlashNak> flash_nak{};
};

// Limits of the error-log ring: one table read carries at most 65535 bytes.
constexpr uint16_t kMaxErrorLogSize = 8191;
// Longest identification text placed in memory.
constexpr size_t kMaxIdentLength = 4096;

}  // namespace sim
