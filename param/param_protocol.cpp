/*
 * Encodes and decodes the eight-byte frames of the parameter protocol: requests with a command
 * byte, sub-field, 16-bit index and 32-bit value; answers as a variant of six kinds, each with its
 * own layout; and terminal text split into seven-character frames. All multi-byte fields are
 * big-endian through PutBigEndian and GetBigEndian. Both span decoders accept exactly eight bytes
 * and return nothing for an unknown first byte.
 */
#include "param/param_protocol.h"

#include <algorithm>

#include "param/big_endian.h"

namespace {

constexpr std::uint8_t kGreetingFiller = 0xA5;  // bytes 1..3 of a greeting
constexpr std::size_t kTerminalChars = 7;

// Command (or answer) byte, sub-field, 16-bit word at bytes 2..3, 32-bit word at bytes 4..7.
ProtocolFrame Words(std::uint8_t first, std::uint8_t sub, std::uint16_t index, std::uint32_t value)
{
    // The brace list sets bytes 0 and 1 and zeroes the rest before the words are written.
    ProtocolFrame frame{first, sub};
    PutBigEndian(&frame[2], index, 2);
    PutBigEndian(&frame[4], value, 4);
    return frame;
}

std::vector<ProtocolFrame> TextFrames(std::uint8_t first, std::string_view text)
{
    std::vector<ProtocolFrame> frames;
    // Empty text yields no frames; ten characters give two frames, the second holding three
    // characters and four zero bytes.
    for (std::size_t start = 0; start < text.size(); start += kTerminalChars) {
        ProtocolFrame frame{first};
        const std::string_view part = text.substr(start, kTerminalChars);
        std::copy(part.begin(), part.end(), frame.begin() + 1);
        frames.push_back(frame);
    }
    return frames;
}

// There is one overload per answer type; std::visit picks the one matching the variant's active
// member.
struct AnswerEncoder {
    ProtocolFrame operator()(const TableData& a) const
    {
        // Table data: offset in bytes 1..2, data bytes from byte 3 on.
        ProtocolFrame frame{static_cast<std::uint8_t>(ParamAnswerKind::TableData)};
        PutBigEndian(&frame[1], a.offset, 2);
        std::copy(a.bytes.begin(), a.bytes.end(), frame.begin() + 3);
        return frame;
    }
    ProtocolFrame operator()(const ParameterValue& a) const
    {
        return Words(static_cast<std::uint8_t>(ParamAnswerKind::ParameterValue), 0, a.number, a.value);
    }
    ProtocolFrame operator()(const TerminalText& a) const
    {
        ProtocolFrame frame{static_cast<std::uint8_t>(ParamAnswerKind::TerminalText)};
        std::copy(a.bytes.begin(), a.bytes.end(), frame.begin() + 1);
        return frame;
    }
    ProtocolFrame operator()(const Greeting& a) const
    {
        // Greeting: three filler bytes, then the ECU identifier at bytes 4..5 and the master
        // identifier at 6..7.
        ProtocolFrame frame{static_cast<std::uint8_t>(ParamAnswerKind::Greeting), kGreetingFiller, kGreetingFiller,
                            kGreetingFiller};
        PutBigEndian(&frame[4], a.ecu_id, 2);
        PutBigEndian(&frame[6], a.master_id, 2);
        return frame;
    }
    ProtocolFrame operator()(const StatusReport& a) const
    {
        return Words(static_cast<std::uint8_t>(ParamAnswerKind::Status), 0, a.code, a.value);
    }
    ProtocolFrame operator()(const TrapReport& a) const
    {
        // Trap: code in byte 1, info in bytes 2..3, bytes 4..7 zero.
        ProtocolFrame frame{static_cast<std::uint8_t>(ParamAnswerKind::Trap), a.code};
        PutBigEndian(&frame[2], a.info, 2);
        return frame;
    }
};

}  // namespace

ProtocolFrame EncodeParamRequest(const ParamRequest& request)
{
    return Words(static_cast<std::uint8_t>(request.command), request.sub, request.index, request.value);
}

std::optional<ParamRequest> DecodeParamRequest(std::span<const std::uint8_t> data)
{
    if (data.size() != 8)
        return std::nullopt;
    // Casting before the switch lets any byte reach it; a byte naming no listed command leaves the
    // switch and yields nothing.
    const auto command = static_cast<ParamCommand>(data[0]);
    switch (command) {
    case ParamCommand::Heartbeat:
    case ParamCommand::TableRead:
    case ParamCommand::WriteParameter:
    case ParamCommand::ReadParameter:
    case ParamCommand::TerminalInput:
        return ParamRequest{command, data[1], static_cast<std::uint16_t>(GetBigEndian(&data[2], 2)),
                            GetBigEndian(&data[4], 4)};
    }
    return std::nullopt;
}

ProtocolFrame EncodeParamAnswer(const ParamAnswer& answer)
{
    return std::visit(AnswerEncoder{}, answer);
}

std::optional<ParamAnswer> DecodeParamAnswer(std::span<const std::uint8_t> data)
{
    if (data.size() != 8)
        return std::nullopt;
    // Both words are read for every kind; only parameter value, status and trap answers use them.
    const auto word = static_cast<std::uint16_t>(GetBigEndian(&data[2], 2));
    const std::uint32_t low = GetBigEndian(&data[4], 4);
    switch (static_cast<ParamAnswerKind>(data[0])) {
    case ParamAnswerKind::TableData: {
        TableData table{static_cast<std::uint16_t>(GetBigEndian(&data[1], 2)), {}};
        std::copy(data.begin() + 3, data.end(), table.bytes.begin());
        return table;
    }
    case ParamAnswerKind::ParameterValue: return ParameterValue{word, low};
    case ParamAnswerKind::TerminalText: {
        TerminalText text;
        std::copy(data.begin() + 1, data.end(), text.bytes.begin());
        return text;
    }
    case ParamAnswerKind::Greeting:
        // Unlike DecodeGreetingSignature, this path does not check the filler bytes.
        return Greeting{static_cast<std::uint16_t>(GetBigEndian(&data[4], 2)),
                        static_cast<std::uint16_t>(GetBigEndian(&data[6], 2))};
    case ParamAnswerKind::Status: return StatusReport{word, low};
    case ParamAnswerKind::Trap: return TrapReport{data[1], word};
    }
    return std::nullopt;
}

ProtocolFrame EncodeStatus(ParamStatusCode code, std::uint32_t value)
{
    // The code goes to bytes 2..3 and the value to bytes 4..7, with sub-field 0.
    return EncodeParamAnswer(StatusReport{static_cast<std::uint16_t>(code), value});
}

std::vector<ProtocolFrame> EncodeTerminalInput(std::string_view text)
{
    return TextFrames(static_cast<std::uint8_t>(ParamCommand::TerminalInput), text);
}

std::vector<ProtocolFrame> EncodeTerminalOutput(std::string_view text)
{
    return TextFrames(static_cast<std::uint8_t>(ParamAnswerKind::TerminalText), text);
}

ProtocolFrame EncodeTerminalClear()
{
    ProtocolFrame frame{static_cast<std::uint8_t>(ParamAnswerKind::TerminalText)};
    // Only as many bytes as kTerminalClearSequence holds are copied; any remaining bytes stay
    // zero.
    std::copy(kTerminalClearSequence.begin(), kTerminalClearSequence.end(), frame.begin() + 1);
    return frame;
}

std::string_view TerminalFrameText(const ProtocolFrame& frame)
{
    const auto* chars = reinterpret_cast<const char*>(frame.data() + 1);
    // The text ends at the first zero byte or after seven characters: bytes 'h','i',0 give "hi".
    // The view points into frame, which must outlive it.
    const auto end = std::find(frame.begin() + 1, frame.end(), 0);
    return std::string_view(chars, static_cast<std::size_t>(end - (frame.begin() + 1)));
}

std::optional<Greeting> DecodeGreetingSignature(const ProtocolFrame& frame)
{
    // All three filler bytes must match before the identifiers are read, which tells a greeting
    // from other frames with that first byte.
    if (frame[0] != static_cast<std::uint8_t>(ParamAnswerKind::Greeting) || frame[1] != kGreetingFiller ||
        frame[2] != kGreetingFiller || frame[3] != kGreetingFiller)
        return std::nullopt;
    return Greeting{static_cast<std::uint16_t>(GetBigEndian(&frame[4], 2)),
                    static_cast<std::uint16_t>(GetBigEndian(&frame[6], 2))};
}
