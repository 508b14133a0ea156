#include "valuedump/answer_wait.h"

#include <optional>

#include "valuedump/param_status.h"

namespace {

constexpr uint8_t kReadCommand = 0x04;
constexpr uint8_t kValueAnswer = 0x84;
constexpr uint8_t kStatusAnswer = 0xF0;
// Bounds one poll, so that a flood of frames cannot hold off the time-out.
constexpr unsigned kMaxReadsPerPoll = 64;

// While the receive queue is empty, Read hands out an empty frame with
// identifier 0 once per tick interval.
bool IsIdleTick(const CanFrame& frame)
{
    return frame.identifier == 0 && frame.length == 0;
}

unsigned StatusOfCode(unsigned code)
{
    switch (code) {
    case 0x00: return kParamOk;
    case 0x04:
    case 0x05: return kParamNoAccess;
    case 0x10: return kParamOutOfRange;
    case 0x11: return kParamModified;
    default: return kParamError;
    }
}

// The status an answer frame ends the wait with, or nothing when the frame
// does not answer this request. Answers are always 8 bytes long; a shorter
// frame would leave the value bytes undefined.
std::optional<unsigned> AnswerStatus(const CanFrame& request, const CanFrame& frame)
{
    if (frame.length != 8) {
        return std::nullopt;
    }
    if (frame.data[0] == kValueAnswer) {
        const bool same_number = frame.data[2] == request.data[2] && frame.data[3] == request.data[3];
        if (request.data[0] == kReadCommand && same_number) {
            return kParamOk;
        }
        return std::nullopt;
    }
    if (frame.data[0] == kStatusAnswer) {
        return StatusOfCode(static_cast<unsigned>(frame.data[2]) << 8 | frame.data[3]);
    }
    return std::nullopt;
}

}  // namespace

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
