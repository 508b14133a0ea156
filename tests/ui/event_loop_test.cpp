// The event loop: timers with suspend and resume, nested runs, waits that
// refuse re-entry, work and values from other threads, popups answered by
// the script, and callbacks bound by name.
#include <atomic>
#include <thread>

#include "platform/debug_output.h"
#include "tests/ui/headless_fixture.h"

namespace {

using EventLoop = HeadlessUi;

TEST_F(EventLoop, TimerControlsTickOnlyWhileEnabledAndNotSuspended)
{
    const int main = load(CAN_PANEL);
    int ticks = 0;
    BindCtrlCallback("TimerCallback", [&](int panel, int control, int event, void*, int, int) {
        EXPECT_EQ(panel, main);
        EXPECT_EQ(control, CAN_PANEL_TIMER);
        EXPECT_EQ(event, kEventTimerTick);
        if (++ticks == 3)
            QuitUserInterface(0);
        return 0;
    });
    SetCtrlAttribute(main, CAN_PANEL_TIMER, Attr::interval, 0.01);
    // The interval is set, but the timer stays silent for 50 ms, about five intervals, until it is
    // enabled.
    EXPECT_EQ(Delay(0.05), 0);
    EXPECT_EQ(ticks, 0);  // not enabled yet

    SetCtrlAttribute(main, CAN_PANEL_TIMER, Attr::enabled, 1);
    // Enabled but suspended, the timer still delivers no ticks during Delay.
    SuspendTimerCallbacks();
    Delay(0.05);
    EXPECT_EQ(ticks, 0);
    ResumeTimerCallbacks();
    // After resume, the loop runs until the third tick quits with 0.
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_EQ(ticks, 3);
}

TEST_F(EventLoop, NestedRunsEndInnermostFirstAndTheLoopRunsAgain)
{
    std::vector<std::string> order;
    PostToUserInterface([&] {
        order.push_back("outer");
        // The inner run, started inside a posted callback, ends with the inner quit's 2; only then
        // does the outer callback go on.
        PostToUserInterface([&] {
            order.push_back("inner");
            QuitUserInterface(2);
        });
        EXPECT_EQ(RunUserInterface(), 2);
        order.push_back("inner ended");
        QuitUserInterface(1);
    });
    EXPECT_EQ(RunUserInterface(), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "inner ended"}));
    // After a quit, the same loop can be run again.
    PostToUserInterface([] { QuitUserInterface(5); });
    EXPECT_EQ(RunUserInterface(), 5);
}

TEST_F(EventLoop, WaitUntilKeepsEventsFlowingAndRefusesASecondWait)
{
    std::atomic<bool> answered{false};
    WaitResult nested = WaitResult::done;
    // This WaitUntil runs while the outer wait is in progress. It returns busy at once instead of
    // waiting its 5 s.
    PostToUserInterface([&] { nested = WaitUntil([] { return false; }, 5.0); });
    std::jthread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        answered = true;
    });
    // Events are processed while the condition is polled, which is how the posted callback above
    // gets to run.
    EXPECT_EQ(WaitUntil([&] { return answered.load(); }, 10.0), WaitResult::done);
    EXPECT_EQ(nested, WaitResult::busy);
    EXPECT_EQ(WaitUntil([] { return false; }, 0.02), WaitResult::timed_out);
}

TEST_F(EventLoop, ValuesSetFromAnotherThreadArriveInOrderAndComplete)
{
    const int main = load(CAN_PANEL);
    // The bound is raised above the 20000 lines so that none are dropped.
    SetCtrlAttribute(main, CAN_PANEL_Info_Out, Attr::max_lines, 1000000);
    constexpr int kLines = 20000;
    std::jthread writer([&] {
        for (int i = 0; i < kLines; ++i)
            SetCtrlVal(main, CAN_PANEL_Info_Out, std::to_string(i) + "\n");
        // "done" is set last, so seeing it means every earlier line has been applied if values
        // arrive in order.
        SetCtrlVal(main, CAN_PANEL_StatusLine, "done");
    });
    std::string status;
    EXPECT_EQ(WaitUntil(
                  [&] {
                      GetCtrlVal(main, CAN_PANEL_StatusLine, &status);
                      return status == "done";
                  },
                  30.0),
              WaitResult::done);
    // Join before comparing, so the writer has finished.
    writer.join();
    std::string text;
    GetCtrlVal(main, CAN_PANEL_Info_Out, &text);
    std::string expected;
    for (int i = 0; i < kLines; ++i)
        expected += std::to_string(i) + "\n";
    EXPECT_EQ(text, expected);
}

TEST_F(EventLoop, WorkPostedFromOtherThreadsRunsOnTheUserInterfaceThreadInOrder)
{
    std::vector<int> seen;
    std::jthread poster([&] {
        for (int i = 0; i < 100; ++i)
            PostToUserInterface([&seen, i] {
                EXPECT_TRUE(OnUserInterfaceThread());
                seen.push_back(i);
            });
        // The quit is posted last; because posts run in order, all 100 callbacks have run when the
        // loop returns.
        PostToUserInterface([] { QuitUserInterface(0); });
    });
    RunUserInterface();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST_F(EventLoop, PopupsTakeScriptedAnswersAndAreRecorded)
{
    const size_t before = ShownPopups().size();
    // Answers are used in queue order, one by each popup shown, whatever its kind.
    QueuePopupAnswer({true, ""});
    QueuePopupAnswer({true, "secret"});
    QueuePopupAnswer({false, ""});
    QueuePopupAnswer({true, "/tmp/info.txt"});
    EXPECT_EQ(MessagePopup("Error", "Could not read Parameter"), 0);
    std::string answer;
    EXPECT_EQ(PromptPopup("Enter password", "Pleas enter a password to login:", &answer, 3), 0);
    // A maximum length of 3 cuts "secret" to "sec".
    EXPECT_EQ(answer, "sec");  // cut to the maximum length
    // A false answer cancels the prompt.
    EXPECT_EQ(PromptPopup("New Config Set", "Enter a name for the new config set", &answer, 63), kUiCanceled);
    std::string path;
    // A chosen file returns 2, with its path.
    EXPECT_EQ(FileSelectPopup("", "*.txt", "Save Info text as...", FileSelectMode::save, true, false, &path), 2);
    EXPECT_EQ(path, "/tmp/info.txt");
    // Nothing scripted: the headless run-time cancels.
    EXPECT_EQ(FileSelectPopup("", "*.mdf", "Save File As", FileSelectMode::save, true, true, &path), 0);

    const std::vector<ShownPopup> shown = ShownPopups();
    // All five popups are recorded, including the canceled and unanswered ones.
    ASSERT_EQ(shown.size(), before + 5);
    EXPECT_EQ(shown[before].kind, "message");
    EXPECT_EQ(shown[before].title, "Error");
    EXPECT_EQ(shown[before].text, "Could not read Parameter");
    EXPECT_EQ(shown[before + 1].title, "Enter password");
    EXPECT_EQ(shown[before + 4].title, "Save File As");
}

TEST_F(EventLoop, ANewRunTimeStartsWithoutPopupsOrAnswersOfTheOldOne)
{
    MessagePopup("Info", "from before");
    QueuePopupAnswer({true, "left over"});
    // Installing a new run-time clears the recorded popups and the queued answers.
    UseHeadlessUserInterface(DedidPanelResources());
    EXPECT_TRUE(ShownPopups().empty());
    std::string answer = "kept";
    EXPECT_EQ(PromptPopup("New Config Set", "Enter a name for the new config set", &answer, 63), kUiCanceled);
    // A canceled prompt leaves the answer string unchanged.
    EXPECT_EQ(answer, "kept");
}

TEST_F(EventLoop, UnboundCallbacksDoNothingAndSaySoOnce)
{
    std::vector<std::string> debug;
    SetDebugOutputSink([&](const std::string& line) { debug.push_back(line); });
    const int flash = load(FLASH_PAN);
    // PING and ERASE both report ClbFlash, which is reported once; the menu item reports
    // ExitCallback. That gives two lines.
    EXPECT_EQ(FireCtrlCallback(flash, FLASH_PAN_PING, kEventCommit), 0);
    EXPECT_EQ(FireCtrlCallback(flash, FLASH_PAN_ERASE, kEventCommit), 0);
    const int main = load(CAN_PANEL);
    EXPECT_EQ(FireMenuItem(main, MAIN_EXIT), 0);
    // The sink is reset so that later output does not touch the local vector.
    SetDebugOutputSink({});
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[0].find("ClbFlash"), std::string::npos);
    EXPECT_NE(debug[1].find("ExitCallback"), std::string::npos);
}

TEST_F(EventLoop, MenuItemsAndToolbarButtonsCallTheirBoundCallbacks)
{
    const int main = load(CAN_PANEL);
    int menuCalls = 0;
    BindMenuCallback("ExitCallback", [&](int menuBar, int item, void*, int panel) {
        EXPECT_EQ(menuBar, GetPanelMenuBar(main));
        EXPECT_EQ(item, MAIN_EXIT);
        EXPECT_EQ(panel, main);
        return ++menuCalls, 0;
    });
    FireMenuItem(main, MAIN_EXIT);
    // A dimmed menu item does not call its callback, so the count stays 1.
    SetMenuItemDimmed(GetPanelMenuBar(main), MAIN_EXIT, true);
    FireMenuItem(main, MAIN_EXIT);
    EXPECT_EQ(menuCalls, 1);

    std::vector<intptr_t> data;
    BindCtrlCallback("StartStopAcquisitionCallback", [&](int, int, int event, void* callbackData, int, int) {
        EXPECT_EQ(event, kEventCommit);
        data.push_back(reinterpret_cast<intptr_t>(callbackData));
        return 0;
    });
    const int toolbar = NewToolbar(main);
    ASSERT_GT(toolbar, 0);
    // Toolbar buttons are numbered from 1 in the order they are added. Each button passes its own
    // callback data.
    EXPECT_EQ(AddToolbarButton(toolbar, "Start data acquisition", "startTrace.ico", "StartStopAcquisitionCallback",
                               reinterpret_cast<void*>(1)),
              1);
    EXPECT_EQ(AddToolbarButton(toolbar, "Stop data acquisition", "stopTrace.ico", "StartStopAcquisitionCallback",
                               reinterpret_cast<void*>(2)),
              2);
    // The dimmed button 1 is ignored, so only button 2's data, 2, is recorded.
    SetToolbarButtonDimmed(toolbar, 1, true);
    FireToolbarButton(toolbar, 1);
    FireToolbarButton(toolbar, 2);
    EXPECT_EQ(data, (std::vector<intptr_t>{2}));
}

TEST_F(EventLoop, WatchedDescriptorsWakeTheLoop)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    // The callback runs on the loop when the read end is readable. It reads one byte per call, so
    // "ab" needs a second call while data remains.
    WatchDescriptor(fds[0], [&] {
        char c;
        if (read(fds[0], &c, 1) == 1)
            got += c;
        if (got == "ab")
            QuitUserInterface(0);
    });
    std::jthread writer([&] {
        (void)!write(fds[1], "a", 1);
        (void)!write(fds[1], "b", 1);
    });
    RunUserInterface();
    EXPECT_EQ(got, "ab");
    // Both ends are closed here because the test made the pipe itself.
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
