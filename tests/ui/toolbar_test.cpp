// The acquisition toolbar: two buttons with their callback data, dimmed by state.
#include "ui/toolbar.h"
#include "tests/ui/headless_fixture.h"
#include "ui/panel_handles.h"

namespace {

using AcquisitionToolbar = HeadlessUi;

// Both buttons start dimmed. State 0 or a negative state leaves only start usable, state 1 leaves
// only stop usable, and 2, 7 or any other value dims both.
TEST_F(AcquisitionToolbar, StartsDimmedAndFollowsTheAcquisitionState)
{
    const int main = load(CAN_PANEL);
    gToolbar = InstallToolBar(main);
    ASSERT_GT(gToolbar, 0);
    auto dimmed = [](int button) {
        bool value = false;
        EXPECT_EQ(GetToolbarButtonDimmed(gToolbar, button, &value), 0);
        return value;
    };
    EXPECT_TRUE(dimmed(1));
    EXPECT_TRUE(dimmed(2));
    struct Case {
        int state;
        bool start;
        bool stop;
    };
    for (const Case& c : {Case{0, false, true}, Case{-1, false, true}, Case{1, true, false}, Case{2, true, true},
                          Case{7, true, true}}) {
        ToolbarDimmStartDaq(c.state);
        EXPECT_EQ(dimmed(1), c.start) << c.state;
        EXPECT_EQ(dimmed(2), c.stop) << c.state;
    }

    // Each press records the callback data of its button: 1 for start, 2 for stop.
    std::vector<intptr_t> pressed;
    BindCtrlCallback("StartStopAcquisitionCallback", [&](int, int, int, void* data, int, int) {
        pressed.push_back(reinterpret_cast<intptr_t>(data));
        return 0;
    });
    // State 0 dims stop, so the first stop press is dropped. After state 1 it goes through, giving
    // {1, 2}.
    ToolbarDimmStartDaq(0);
    FireToolbarButton(gToolbar, 1);
    FireToolbarButton(gToolbar, 2);  // dimmed: nothing
    ToolbarDimmStartDaq(1);
    FireToolbarButton(gToolbar, 2);
    EXPECT_EQ(pressed, (std::vector<intptr_t>{1, 2}));
}

// The invalid panel handle 99999 makes InstallToolBar return 0 and write " Toolbar Error\n" to the
// info text box of the system panel.
TEST_F(AcquisitionToolbar, AFailureIsAnInfoLine)
{
    const int sys = load(SYS_PANEL);
    Setsys_infoPanel(sys);
    EXPECT_EQ(InstallToolBar(99999), 0);
    std::string text;
    GetCtrlVal(sys, SYS_PANEL_TEXTBOX, &text);
    EXPECT_EQ(text, " Toolbar Error\n");
    // The handles are cleared so that the system panel set above does not carry over into later
    // tests.
    ResetPanelHandles();
}

}  // namespace
