/*
 * Tracks which flash operation awaits an answer and turns each decoded answer into info-box text
 * plus changes to the shared state, acknowledgement bits and progress. A refusal always ends the
 * operation and signals an abort; an accepted answer is interpreted according to the waiting
 * operation. AdvanceFlashProgress moves the bar on between answers.
 */
#include "flash/flash_state.h"

#include <algorithm>
#include <cstdio>

#include "flash/flash_protocol.h"

std::atomic<int> iFlashState{FLASH_STATE_IDLE};
std::atomic<int> iFlashProgAck{0};
std::atomic<float> fProgress{0.0f};

namespace {

std::string Format(const char* format, unsigned value)
{
    char text[64];
    // snprintf truncates text longer than 63 characters.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void Finish(float progress)
{
    iFlashState = FLASH_STATE_IDLE;
    fProgress = progress;
}

}  // namespace

std::string HandleFlashAnswer(std::span<const uint8_t> data)
{
    const std::optional<FlashAnswer> answer = DecodeFlashAnswer(data);
    if (!answer)
        return "Error Invalid respond!\n";
    if (answer->status != kFlashStatusOk) {
        iFlashState = FLASH_STATE_IDLE;
        iFlashProgAck = kFlashAckAbort;
        return answer->status == kFlashNotInFlashMode ? "Error Not in Flash mode\n"
                                                      : Format("Error NAK: %x\n", answer->status);
    }
    switch (iFlashState.load()) {
    case FLASH_STATE_IDLE: return Format("Answer not expected: %x\n", data[0]);
    case FLASH_STATE_PING: iFlashState = FLASH_STATE_IDLE; return "Respond to PING\n";
    case FLASH_STATE_GET_CRC: Finish(100.0f); return Format("Got Flash CRC: %04X\n", answer->crc);
    case FLASH_STATE_ERASE: Finish(100.0f); return "Erase Done.\n";
    case FLASH_STATE_BLANK_CHECK:
        Finish(100.0f);
        return answer->blank ? "Device is Blank.\n" : Format("Device is not Blank @ 0x%06X\n", answer->address);
    case FLASH_STATE_PROGRAMMING:
        // The bits accumulate: answers for A then B give kFlashAckBoth, and an earlier abort stays
        // -1 because OR with -1 keeps every bit set.
        iFlashProgAck.fetch_or(answer->buffer == FlashBuffer::B ? kFlashAckBufferB : kFlashAckBufferA);
        return {};
    default: return {};
    }
}

float AdvanceFlashProgress()
{
    float step = 0.0f;
    switch (iFlashState.load()) {
    // Starting from 0, get CRC reaches the 99 cap on its 35th tick (34 ticks give 96.9) and blank
    // check on its 27th.
    case FLASH_STATE_GET_CRC: step = 2.85f; break;
    case FLASH_STATE_ERASE: step = 0.28f; break;
    case FLASH_STATE_BLANK_CHECK: step = 3.8f; break;
    case FLASH_STATE_IDLE:
    case FLASH_STATE_PING:
    case 3:
    case FLASH_STATE_PROGRAMMING: break;
    default: iFlashState = FLASH_STATE_IDLE; break;
    }
    if (step > 0.0f)
        fProgress = std::min(fProgress.load() + step, 99.0f);
    return fProgress;
}
