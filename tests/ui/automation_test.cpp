// The automation socket, driven from another thread while the event loop runs.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/ui/automation.h"
#include "tests/ui/automation_client.h"
#include "tests/ui/headless_fixture.h"

namespace {

class Automation : public HeadlessUi {
protected:
    void SetUp() override
    {
        HeadlessUi::SetUp();
        // Adding the process id keeps test processes that run in parallel from sharing a socket
        // path.
        path_ = (std::filesystem::temp_directory_path() / ("uirt-auto-" + std::to_string(getpid()))).string();
        main_ = load(CAN_PANEL);
        // The three panels become tab pages 0, 1 and 2 of the main panel, so tab commands can name
        // them.
        for (int number : {MAIN_PARAM, TERMINAL, PARAMLIST})
            InsertTabPageFromPanel(main_, CAN_PANEL_TAB_AREA, load(number));
        ASSERT_EQ(StartAutomation(path_), 0);
    }
    void TearDown() override
    {
        // The socket is stopped before the base fixture tears the run-time down.
        StopAutomation();
        HeadlessUi::TearDown();
    }

    // Runs the script on a client thread while this thread runs the event
    // loop; the script ends with quit.
    void drive(const std::function<void(AutomationClient&)>& script)
    {
        // The client runs on its own thread because this thread must run the event loop that
        // serves the commands. The jthread joins when drive returns.
        std::jthread client([&] {
            AutomationClient peer(path_);
            ASSERT_TRUE(peer.connected());
            script(peer);
            // quit 7 ends the loop, so RunUserInterface on the test thread returns 7.
            EXPECT_EQ(peer.ask("quit 7"), R"({"ok":true})");
        });
        EXPECT_EQ(RunUserInterface(), 7);
    }

    std::string path_;
    int main_ = 0;
};

TEST_F(Automation, SocketIsTheOwnersOnly)
{
    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Only read and write permission for the owner remain in the mode bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Automation, EveryCommandAnswersWithOneJsonLine)
{
    int presses = 0;
    int exits = 0;
    // The press command reaches this callback by its bound name, with a commit event.
    BindCtrlCallback("ClearInfoClb", [&](int panel, int control, int event, void*, int, int) {
        EXPECT_EQ(event, kEventCommit);
        ResetTextBox(panel, CAN_PANEL_Info_Out, "");
        EXPECT_EQ(control, CAN_PANEL_CLEAR_INFO);
        // The comma expression counts the call and returns 0.
        return ++presses, 0;
    });
    BindMenuCallback("AboutCallback", [&](int, int, void*, int) {
        MessagePopup("LabWindows CVI Application", "Version SW-ZUNEP-DEDID-02-00-02");
        return ++exits, 0;
    });
    drive([&](AutomationClient& peer) {
        const std::string panels = peer.ask("panels");
        EXPECT_NE(panels.find(R"("name":"CAN_PANEL","title":"DEDID","visible":false})"), std::string::npos) << panels;
        const std::string controls = peer.ask("controls CAN_PANEL");
        EXPECT_NE(controls.find(R"("name":"CANCEL","kind":"button","label":"Cancel")"), std::string::npos);
        EXPECT_NE(controls.find(R"("name":"EXIT","text":"Exit")"), std::string::npos);

        // The command carries each line feed as a backslash and an n. The get reply shows real
        // line feeds and quotes, escaped again as JSON.
        EXPECT_EQ(peer.ask("set CAN_PANEL Info_Out line one\\nline \"two\"\\n"), R"({"ok":true})");
        EXPECT_EQ(peer.ask("get CAN_PANEL Info_Out"), R"({"ok":true,"value":"line one\nline \"two\"\n"})");
        EXPECT_EQ(peer.ask("press CAN_PANEL CLEAR_INFO"), R"({"ok":true,"result":0})");
        EXPECT_EQ(peer.ask("get CAN_PANEL Info_Out"), R"({"ok":true,"value":""})");

        EXPECT_EQ(peer.ask("set PARAMLIST PERIOD 2.5"), R"({"ok":true})");
        // Numeric controls reply with JSON numbers. 0x1F is read as hexadecimal and comes back as
        // 31.
        EXPECT_EQ(peer.ask("get PARAMLIST PERIOD"), R"({"ok":true,"value":2.5})");
        EXPECT_EQ(peer.ask("set MAIN_PARAM SR_NUM 0x1F"), R"({"ok":true})");
        EXPECT_EQ(peer.ask("get MAIN_PARAM SR_NUM"), R"({"ok":true,"value":31})");

        // A tab page can be chosen by its panel's name or by its index. Page 1 is left active and
        // checked after the loop ends.
        EXPECT_EQ(peer.ask("tab CAN_PANEL TAB_AREA PARAMLIST"), R"({"ok":true})");
        EXPECT_EQ(peer.ask("tab CAN_PANEL TAB_AREA 1"), R"({"ok":true})");

        // The queued answer lets the MessagePopup inside AboutCallback return at once; popups then
        // lists that popup.
        EXPECT_EQ(peer.ask("answer ok"), R"({"ok":true})");
        EXPECT_EQ(peer.ask("menu CAN_PANEL ABOUT_CVI"), R"({"ok":true})");
        const std::string popups = peer.ask("popups");
        EXPECT_NE(popups.find(R"({"kind":"message","title":"LabWindows CVI Application",)"
                              R"("text":"Version SW-ZUNEP-DEDID-02-00-02"})"),
                  std::string::npos)
            << popups;
    });
    // These are checked on the test thread after quit, when the client thread has joined.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(exits, 1);
    int page = -1;
    GetActiveTabPage(main_, CAN_PANEL_TAB_AREA, &page);
    EXPECT_EQ(page, 1);
}

TEST_F(Automation, MalformedCommandsGetAnErrorAndTheConnectionStays)
{
    drive([&](AutomationClient& peer) {
        // After each malformed line the same connection is used again, so an error reply must not
        // close it.
        for (const char* bad :
             {"", "frobnicate", "get", "get NO_PANEL X", "get CAN_PANEL NOPE", "set PARAMLIST PERIOD abc",
              "set CAN_PANEL TAB_AREA 1", "menu CAN_PANEL NOPE", "tab CAN_PANEL TAB_AREA 99", "answer maybe",
              "quit soon", "press CAN_PANEL", "\x01\x02\xff"}) {
            const std::string reply = peer.ask(bad);
            // rfind with position 0 matches only at the start, so this tests the reply's prefix.
            EXPECT_EQ(reply.rfind(R"({"ok":false,"error":)", 0), 0u) << bad << " -> " << reply;
        }
        // A 70000-byte line is refused, and the later asks show the connection still works.
        EXPECT_EQ(peer.ask(std::string(70000, 'x')), R"({"ok":false,"error":"line too long"})");
        EXPECT_EQ(peer.ask("press MAIN_PARAM GET_IDENT"), R"({"ok":false,"error":"GET_IDENT is hidden"})");
        SetCtrlAttribute(main_, CAN_PANEL_CANCEL, Attr::dimmed, 1);
        EXPECT_EQ(peer.ask("press CAN_PANEL CANCEL"), R"({"ok":false,"error":"CANCEL is dimmed"})");
        // DaqStatus replies with its initial text, which was never set by a command.
        EXPECT_EQ(peer.ask("get CAN_PANEL DaqStatus"), R"({"ok":true,"value":"DAQ-time: 00:00:00.000"})");
    });
}

TEST_F(Automation, APeerThatLeavesMidLineChangesNothing)
{
    drive([&](AutomationClient& peer) {
        {
            // A second client sends half a command and disconnects at the end of this block.
            AutomationClient leaving(path_);
            ASSERT_TRUE(leaving.connected());
            leaving.sendRaw("set CAN_PANEL StatusLine half");  // no newline: never a command
        }
        // StatusLine is still empty, so the partial line was dropped rather than run when its peer
        // left.
        EXPECT_EQ(peer.ask("get CAN_PANEL StatusLine"), R"({"ok":true,"value":""})");
    });
}

TEST_F(Automation, AStaleSocketIsReplacedButOtherFilesAreNot)
{
    // Stops the socket started in SetUp so the path can be tried again.
    StopAutomation();
    const std::string other = path_ + ".txt";
    {
        std::ofstream(other) << "keep";
    }
    // A regular file at the path makes StartAutomation fail with kUiFailed, and the file is left
    // in place.
    EXPECT_EQ(StartAutomation(other), kUiFailed);
    EXPECT_TRUE(std::filesystem::exists(other));
    std::filesystem::remove(other);
    // Starting again at the original path succeeds; TearDown stops it.
    EXPECT_EQ(StartAutomation(path_), 0);
}

}  // namespace
