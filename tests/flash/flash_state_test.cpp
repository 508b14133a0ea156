// Flash answers and the progress of a waiting operation.
#include "flash/flash_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The flash state, acknowledgement and progress are shared globals read with load(), so each test
// starts from idle, no acknowledgement and zero progress.
class FlashStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        iFlashState = FLASH_STATE_IDLE;
        iFlashProgAck = 0;
        fProgress = 0.0f;
    }
};

// Each row feeds one frame to HandleFlashAnswer in a given state, then checks the returned text
// and the state, acknowledgement and progress left behind. A finished CRC, erase or blank check
// returns to idle with progress at 100, while a ping returns to idle without progress. A
// programming acknowledgement only records its buffer and adds no text. A refusal or "not in flash
// mode" sets the abort and goes idle. A frame that does not decode, with bit 7 set or empty, only
// gives the error text and changes nothing.
TEST_F(FlashStateTest, EachAnswerEndsItsOperationWithItsText)
{
    const struct {
        const char* name;
        int state;
        std::vector<uint8_t> frame;
        const char* text;
        int state_after;
        int ack_after;
        float progress_after;
    } cases[] = {
        {"ping", FLASH_STATE_PING, {0x00}, "Respond to PING\n", FLASH_STATE_IDLE, 0, 0.0f},
        {"crc",
         FLASH_STATE_GET_CRC,
         {0x00, 0x1D, 0xA3, 0, 0, 0, 0, 0},
         "Got Flash CRC: 1DA3\n",
         FLASH_STATE_IDLE,
         0,
         100.0f},
        {"erase", FLASH_STATE_ERASE, {0x00, 0, 0, 0, 0, 0, 0, 0}, "Erase Done.\n", FLASH_STATE_IDLE, 0, 100.0f},
        {"blank",
         FLASH_STATE_BLANK_CHECK,
         {0x00, 1, 0, 0, 0, 0, 0, 0},
         "Device is Blank.\n",
         FLASH_STATE_IDLE,
         0,
         100.0f},
        {"not blank",
         FLASH_STATE_BLANK_CHECK,
         {0x00, 0, 0, 0, 0x00, 0x01, 0x23, 0x00},
         "Device is not Blank @ 0x012300\n",
         FLASH_STATE_IDLE,
         0,
         100.0f},
        {"buffer A acknowledged", FLASH_STATE_PROGRAMMING, {0x00}, "", FLASH_STATE_PROGRAMMING, kFlashAckBufferA, 0.0f},
        {"buffer B acknowledged", FLASH_STATE_PROGRAMMING, {0x40}, "", FLASH_STATE_PROGRAMMING, kFlashAckBufferB, 0.0f},
        {"not in flash mode",
         FLASH_STATE_PROGRAMMING,
         {0x1F},
         "Error Not in Flash mode\n",
         FLASH_STATE_IDLE,
         kFlashAckAbort,
         0.0f},
        {"refused", FLASH_STATE_ERASE, {0x05}, "Error NAK: 5\n", FLASH_STATE_IDLE, kFlashAckAbort, 0.0f},
        {"unexpected", FLASH_STATE_IDLE, {0x00, 7}, "Answer not expected: 0\n", FLASH_STATE_IDLE, 0, 0.0f},
        {"bit 7 set",
         FLASH_STATE_PING,
         {0x84, 0, 0, 2, 0, 0, 0, 0},
         "Error Invalid respond!\n",
         FLASH_STATE_PING,
         0,
         0.0f},
        {"empty frame", FLASH_STATE_ERASE, {}, "Error Invalid respond!\n", FLASH_STATE_ERASE, 0, 0.0f},
    };
    // All three shared values are reset per row, so one row's outcome cannot leak into the
    // expectations of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        iFlashState = c.state;
        iFlashProgAck = 0;
        fProgress = 0.0f;
        EXPECT_EQ(HandleFlashAnswer(c.frame), c.text);
        EXPECT_EQ(iFlashState.load(), c.state_after);
        EXPECT_EQ(iFlashProgAck.load(), c.ack_after);
        EXPECT_EQ(fProgress.load(), c.progress_after);
    }
}

// An acknowledgement of B followed by one of A gives kFlashAckBoth. Once the abort is set, a later
// acknowledgement leaves it in place.
TEST_F(FlashStateTest, BothBuffersAcknowledgedGiveThreeAndAnAbortStays)
{
    iFlashState = FLASH_STATE_PROGRAMMING;
    HandleFlashAnswer(std::vector<uint8_t>{0x40});
    HandleFlashAnswer(std::vector<uint8_t>{0x00});
    EXPECT_EQ(iFlashProgAck.load(), kFlashAckBoth);
    iFlashProgAck = kFlashAckAbort;
    HandleFlashAnswer(std::vector<uint8_t>{0x00});
    EXPECT_EQ(iFlashProgAck.load(), kFlashAckAbort);
}

// Each waiting operation moves its own step per call: 2.85 for the CRC, 0.28 for erase and 3.8 for
// the blank check. Progress is held at 99, so 98.9 + 0.28 = 99.18 becomes 99 and only an answer
// sets 100. A ping has no step, and an unknown state such as 9 is put back to idle.
TEST_F(FlashStateTest, ProgressGrowsByTheStepOfTheOperationAndStopsAt99)
{
    const struct {
        int state;
        float step;
    } cases[] = {{FLASH_STATE_GET_CRC, 2.85f}, {FLASH_STATE_ERASE, 0.28f}, {FLASH_STATE_BLANK_CHECK, 3.8f}};
    for (const auto& c : cases) {
        iFlashState = c.state;
        fProgress = 10.0f;
        EXPECT_FLOAT_EQ(AdvanceFlashProgress(), 10.0f + c.step) << c.state;
        fProgress = 98.9f;
        EXPECT_FLOAT_EQ(AdvanceFlashProgress(), 99.0f) << c.state;
    }
    iFlashState = FLASH_STATE_PING;
    fProgress = 5.0f;
    EXPECT_FLOAT_EQ(AdvanceFlashProgress(), 5.0f);
    iFlashState = 9;
    AdvanceFlashProgress();
    EXPECT_EQ(iFlashState.load(), FLASH_STATE_IDLE);
}

}  // namespace
