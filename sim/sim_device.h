#pragma once
// The simulated ECU without any socket: it takes one received frame and the
// current time and appends the frames it sends. Answers that a fault delays
// and scheduled events are released by poll().
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "param/param_protocol.h"
#include "platform/canframe/bus_frame.h"
#include "sim/device_config.h"
#include "sim/device_memory.h"
#include "sim/flash_unit.h"
#include "sim/terminal.h"

namespace sim {

// Where the device keeps its identification text and its error log unless
// parameters 3 and 16 are given.
constexpr uint32_t kIdentAddress = 0x00010000;
constexpr uint32_t kErrorLogAddress = 0x00011000;

// A parameter as the device has it before anything is configured: the
// well-known ones with their usual values, any other readable and writable 0.
ParamSetup defaultParameter(uint16_t number);

class SimDevice {
public:
    explicit SimDevice(DeviceConfig config);

    // What the device sends when it comes up: its greeting.
    void start(uint64_t now_ms, std::vector<vbus::Frame>& out);
    void receive(const vbus::Frame& frame, uint64_t now_ms, std::vector<vbus::Frame>& out);
    // Sends the delayed answers and scheduled events that are due at now_ms.
    void poll(uint64_t now_ms, std::vector<vbus::Frame>& out);
    // When poll() has something to send next; empty when nothing waits.
    std::optional<uint64_t> nextDueMs() const;

    bool loggedIn() const { return logged_in_; }
    bool inFlashMode() const { return flash_.inFlashMode(); }
    const FlashUnit& flash() const { return flash_; }
    // The stored value of a parameter (0 for an unknown number).
    uint32_t parameter(uint16_t number) const;

private:
    struct Delayed {
        uint64_t due_ms;
        vbus::Frame frame;
    };

    void installFixedParameters();
    std::optional<uint32_t> configuredValue(uint16_t number) const;
    void setDerived(uint16_t number, uint32_t value);
    void placeMemory();
    void placeIdent();
    void placeErrorLog();
    void placeTables();

    void handleParameterRequest(const ParamRequest& request, std::vector<ProtocolFrame>& answers);
    void readParameter(uint16_t number, std::vector<ProtocolFrame>& answers);
    void writeParameter(uint16_t number, uint32_t value, std::vector<ProtocolFrame>& answers);
    ParamStatusCode applyWrite(uint16_t number, ParamSetup& param, uint32_t& value);
    void readTable(uint32_t address, uint32_t length, std::vector<ProtocolFrame>& answers);
    void handleTerminal(const ProtocolFrame& request, std::vector<vbus::Frame>& out);
    void runTerminalCommand(const std::string& line, std::vector<ProtocolFrame>& text);
    void reset(std::vector<vbus::Frame>& out);

    void sendAnswers(const std::vector<ProtocolFrame>& answers, std::optional<uint16_t> number, uint64_t now_ms,
                     std::vector<vbus::Frame>& out);
    void sendEvent(const ScheduledEvent& event, std::vector<vbus::Frame>& out) const;
    vbus::Frame frameOf(const ProtocolFrame& payload) const;
    vbus::Frame greeting() const;
    bool accessible(const ParamSetup& param, uint8_t access) const;

    DeviceConfig config_;
    std::unordered_map<uint16_t, ParamSetup> params_;
    DeviceMemory memory_;
    FlashUnit flash_;
    TerminalInput terminal_;
    bool logged_in_ = false;
    bool reset_pending_ = false;
    uint64_t faulty_requests_ = 0;
    std::deque<Delayed> delayed_;
    std::vector<uint64_t> event_due_ms_;  // next time of each scheduled event; UINT64_MAX when done
};

}  // namespace sim
