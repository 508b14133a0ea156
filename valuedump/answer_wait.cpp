#include "valuedump/answer_wait.h"

#include <algorithm>
#include <optional>
#include <span>

#include "param/param_protocol.h"
#include "valuedump/param_status.h"

namespace {

// Bounds one poll, so that a flood of frames cannot hold off the time-out.
constexpr unsigned kMaxReadsPerPoll = 64;

// While the receive queue is empty, Read hands out an empty frame with
// identifier 0 once per tick interval.
bool IsIdleTick(const CanFrame& frame)
{
    return frame.identifier == 0 && frame.length == 0;
}

std::span<const uint8_t> BytesOf(const CanFrame& frame)
{
    return std::span(frame.data).first(std::min<size_t>(frame.length, sizeof frame.data));
}

unsigned StatusOfCode(uint16_t code)
{
    switch (static_cast<ParamStatusCode>(code)) {
    case ParamStatusCode::CommandOk: return kParamOk;
    case ParamStatusCode::NoAccess:
    case ParamStatusCode::InvalidAccessType: return kParamNoAccess;
    case ParamStatusCode::OutOfRange: return kParamOutOfRange;
    case ParamStatusCode::DataChanged: return kParamModified;
    default: return kParamError;
    }
}

// The status an answer frame ends the wait with, or nothing when the frame
// does not answer this request. Answers are always 8 bytes long; a shorter
// frame would leave the value bytes undefined, and the codec refuses it.
std::optional<unsigned> AnswerStatus(const CanFrame& request, const CanFrame& frame)
{
    const std::optional<ParamAnswer> answer = DecodeParamAnswer(BytesOf(frame));
    if (!answer) {
        return std::nullopt;
    }
    if (const auto* value = std::get_if<ParameterValue>(&*answer)) {
        const std::optional<ParamRequest> asked = DecodeParamRequest(BytesOf(request));
        if (asked && asked->command == ParamCommand::ReadParameter && asked->index == value->number) {
            return kParamOk;
        }
        return std::nullopt;
    }
    if (const auto* status = std::get_if<StatusReport>(&*answer)) {
        return StatusOfCode(status->code);
    }
    return std::nullopt;
}

}  // namespace

uint32_t ParamAnswerValue(const CanFrame& answer)
{
    const std::optional<ParamAnswer> decoded = DecodeParamAnswer(BytesOf(answer));
    if (const auto* value = decoded ? std::get_if<ParameterValue>(&*decoded) : nullptr) {
        return value->value;
    }
    if (const auto* status = decoded ? std::get_if<StatusReport>(&*decoded) : nullptr) {
        return status->value;
    }
    return 0;
}

unsigned WaitParamAnswer(CTarvoCan& can, const CanFrame& request, uint16_t rx_id, const DumpClock& clock,
                         CanFrame& answer)
{
    const uint32_t start = clock.tick_ms();
    clock.sleep_ms(5);
    for (unsigned poll = 0;; ++poll) {
        clock.sleep_ms(2);
        // One poll reads everything that waits: the client receives its own
        // request back first, and that must not cost a whole poll cycle.
        for (unsigned read = 0; read < kMaxReadsPerPoll; ++read) {
            CanFrame frame;
            const uint32_t result = can.Read(&frame);
            if (result == 0 && frame.identifier == rx_id) {
                answer = frame;
                if (const std::optional<unsigned> status = AnswerStatus(request, frame)) {
                    return *status;
                }
            } else if (result != 0 && result != CTarvoCan::kNothingNew && result != CTarvoCan::kStatusFrame) {
                return kParamReadFailed + result;
            }
            const bool queue_empty = result == CTarvoCan::kNothingNew || (result == 0 && IsIdleTick(frame));
            if (queue_empty) {
                break;
            }
        }
        const uint32_t elapsed = clock.tick_ms() - start;
        if (elapsed > kRepeatAfterMs && poll % kRepeatEveryPolls == 0) {
            can.Write(&request);  // a lost request or answer gets a second chance
        }
        if (elapsed > kAnswerTimeoutMs) {
            return kParamTimeout;
        }
        clock.sleep_ms(5);
    }
}
