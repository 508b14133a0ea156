#pragma once
// The flash operation that waits for the device's answer, shared by the
// buttons and the programming loop on the user-interface thread and the
// answer handler on the receive dispatcher's thread. Each word is atomic;
// changes of the acknowledgement bits are single read-modify-writes.
#include <atomic>
#include <span>
#include <string>

enum FlashState : int {
    FLASH_STATE_IDLE = 0,
    FLASH_STATE_PING = 1,
    FLASH_STATE_GET_CRC = 2,
    FLASH_STATE_ERASE = 4,
    FLASH_STATE_BLANK_CHECK = 5,
    FLASH_STATE_PROGRAMMING = 6,
};

// Acknowledgement bits of the two block buffers; -1 aborts programming.
constexpr int kFlashAckBufferA = 1;
constexpr int kFlashAckBufferB = 2;
constexpr int kFlashAckBoth = 3;
constexpr int kFlashAckAbort = -1;

extern std::atomic<int> iFlashState;
extern std::atomic<int> iFlashProgAck;
extern std::atomic<float> fProgress;  // percent shown by the progress bar

// Handles one flash answer (the data bytes of a frame whose first byte has
// bit 7 clear, or any other frame handed here) and returns the text for the
// info box; empty when there is none.
std::string HandleFlashAnswer(std::span<const uint8_t> data);

// One tick of the periodic display while an operation waits: the progress
// grows by the operation's step, never above 99; a state outside 0..6 is
// reset to idle. Returns the progress to show.
float AdvanceFlashProgress();
