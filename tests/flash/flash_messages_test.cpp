// Flash answers reach the main panel's info box.
#include "flash/flash_messages.h"

#include <gtest/gtest.h>

#include "flash/flash_state.h"
#include "tests/ui/headless_fixture.h"
#include "ui/panel_handles.h"

namespace {

// Loads the main CAN panel on the headless UI and starts each test idle. TearDown clears the panel
// handles before the UI itself goes down.
class FlashMessages : public HeadlessUi {
protected:
    void SetUp() override
    {
        HeadlessUi::SetUp();
        SetcanPanel(load(CAN_PANEL));
        iFlashState = FLASH_STATE_IDLE;
    }
    void TearDown() override
    {
        ResetPanelHandles();
        HeadlessUi::TearDown();
    }
    // Reads the whole info box, to which each processed frame's text is appended in order.
    std::string Info()
    {
        std::string text;
        GetCtrlVal(GetcanPanel(), CAN_PANEL_Info_Out, &text);
        return text;
    }
};

TEST_F(FlashMessages, AnswersAreReportedAndProgrammingAcknowledgementsAreNot)
{
    CanMsg frame;
    frame.len = 8;
    iFlashState = FLASH_STATE_PING;
    ProcessFlashRxMessage(frame);
    iFlashState = FLASH_STATE_PROGRAMMING;
    iFlashProgAck = 0;
    ProcessFlashRxMessage(frame);
    EXPECT_EQ(iFlashProgAck.load(), kFlashAckBufferA);
    // A zero-length frame gives the invalid-answer error. The expected text has no line from the
    // programming acknowledgement before it.
    frame.len = 0;
    ProcessFlashRxMessage(frame);
    EXPECT_EQ(Info(), "Respond to PING\nError Invalid respond!\n");
}

}  // namespace
