#pragma once
// The parameter protocol as bytes: requests from the tool and the device's
// answers and unsolicited frames, each eight data bytes with big-endian
// fields. Nothing here touches a bus; callers move the bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

// The eight data bytes of one protocol frame.
using ProtocolFrame = std::array<std::uint8_t, 8>;

// First byte of a request (tool to device).
enum class ParamCommand : std::uint8_t {
    Heartbeat = 0,
    TableRead = 1,
    WriteParameter = 3,
    ReadParameter = 4,
    TerminalInput = 8,
};

// First byte of an answer or unsolicited frame (device to tool). Every one
// has bit 7 set; frames with bit 7 clear belong to the flash protocol.
enum class ParamAnswerKind : std::uint8_t {
    TableData = 0x81,
    ParameterValue = 0x84,
    TerminalText = 0x88,
    Greeting = 0x89,
    Status = 0xF0,
    Trap = 0xFF,
};

// Codes of a status frame (bytes 2..3).
enum class ParamStatusCode : std::uint16_t {
    CommandOk = 0,
    InvalidCommand = 1,
    AbortOperation = 2,
    OutOfSync = 3,
    NoAccess = 4,
    InvalidAccessType = 5,
    InvalidAddress = 6,
    OutOfRange = 16,
    DataChanged = 17,
};

// Parameter numbers with a fixed meaning in every device.
constexpr std::uint16_t kParamLogin = 0;
constexpr std::uint16_t kParamLoginComplement = 1;
constexpr std::uint16_t kParamSoftwareVersion = 2;
constexpr std::uint16_t kParamIdentAddress = 3;
constexpr std::uint16_t kParamProductionDate = 4;
constexpr std::uint16_t kParamSerialNumber = 5;
constexpr std::uint16_t kParamErrorLogAddress = 16;
constexpr std::uint16_t kParamErrorLogSize = 17;
constexpr std::uint16_t kParamErrorLogIndex = 18;
constexpr std::uint16_t kParamErrorCategories = 19;
constexpr std::uint16_t kParamErrorLevel = 20;
constexpr std::uint16_t kParamDebugSwitches = 21;
constexpr std::uint16_t kParamDebugLamps = 22;
constexpr std::uint16_t kParamFlashMode = 25;
constexpr std::uint16_t kParamResetCommand = 0x40FF;

// The service code: written to parameter 25 it enters flash mode; in bits
// 31..16 of the reset parameter it marks a reset command (bits 15..0).
constexpr std::uint16_t kServiceCode = 0x6B2D;
constexpr std::uint16_t kResetCommandReset = 0x8000;
constexpr std::uint16_t kResetCommandUpdateAndReset = 0x80FF;
constexpr std::uint16_t kResetCommandFirmwareUpdate = 0xC0FF;
// The values the tool writes to the reset parameter for these commands.
constexpr std::uint32_t kResetValueReset = 0x0F5F3868;
constexpr std::uint32_t kResetValueUpdateAndReset = 0x8A1C69DD;
constexpr std::uint32_t kResetValueFirmwareUpdate = 0x7A6FD8CE;

// A request: command, sub-field, 16-bit index (parameter number or byte
// count of a table read), 32-bit value (parameter value or start address).
struct ParamRequest {
    ParamCommand command = ParamCommand::Heartbeat;
    std::uint8_t sub = 0;
    std::uint16_t index = 0;
    std::uint32_t value = 0;
    bool operator==(const ParamRequest&) const = default;
};

ProtocolFrame EncodeParamRequest(const ParamRequest& request);
// A request frame of eight bytes with a known command; nothing otherwise.
// Terminal input carries text, not these fields: see TerminalFrameText.
std::optional<ParamRequest> DecodeParamRequest(std::span<const std::uint8_t> data);

// 0x81: five bytes of a table read at a byte offset.
struct TableData {
    std::uint16_t offset = 0;
    std::array<std::uint8_t, 5> bytes{};
    bool operator==(const TableData&) const = default;
};
// 0x84: the value of a parameter.
struct ParameterValue {
    std::uint16_t number = 0;
    std::uint32_t value = 0;
    bool operator==(const ParameterValue&) const = default;
};
// 0x88: up to seven characters of terminal output, zero-padded.
struct TerminalText {
    std::array<std::uint8_t, 7> bytes{};
    bool operator==(const TerminalText&) const = default;
};
// 0x89: the device's greeting with its own and its master's identifier.
struct Greeting {
    std::uint16_t ecu_id = 0;
    std::uint16_t master_id = 0;
    bool operator==(const Greeting&) const = default;
};
// 0xF0: a status code and the value of bytes 4..7 (the stored value of code 17).
struct StatusReport {
    std::uint16_t code = 0;
    std::uint32_t value = 0;
    bool operator==(const StatusReport&) const = default;
};
// 0xFF: an operating-system error code and its additional information.
struct TrapReport {
    std::uint8_t code = 0;
    std::uint16_t info = 0;
    bool operator==(const TrapReport&) const = default;
};

using ParamAnswer = std::variant<TableData, ParameterValue, TerminalText, Greeting, StatusReport, TrapReport>;

ProtocolFrame EncodeParamAnswer(const ParamAnswer& answer);
// A greeting recognised by its whole signature, 0x89 A5 A5 A5, as a device
// scan looks for it on any identifier; nothing for any other frame.
std::optional<Greeting> DecodeGreetingSignature(const ProtocolFrame& frame);
// An answer frame of eight bytes with a known first byte; nothing otherwise.
std::optional<ParamAnswer> DecodeParamAnswer(std::span<const std::uint8_t> data);

// A status frame with a code of the protocol.
ProtocolFrame EncodeStatus(ParamStatusCode code, std::uint32_t value = 0);

// Text in frames of seven characters after the first byte, the last frame
// zero-padded: terminal input (command 8) or terminal output (0x88).
std::vector<ProtocolFrame> EncodeTerminalInput(std::string_view text);
std::vector<ProtocolFrame> EncodeTerminalOutput(std::string_view text);
// Terminal output that clears the tool's terminal: escape, "[2J".
constexpr std::array<std::uint8_t, 4> kTerminalClearSequence = {0x1B, '[', '2', 'J'};
// The terminal output frame that carries just that sequence.
ProtocolFrame EncodeTerminalClear();
// The characters of a terminal frame: bytes 1..7 up to the first zero byte.
std::string_view TerminalFrameText(const ProtocolFrame& frame);
