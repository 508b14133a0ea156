// The Qt run-time end to end: a host program on the offscreen platform (and
// once on a real X server under Xvfb) driven through the automation socket.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/ui/automation_client.h"

namespace {

std::string SocketPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()))).string();
}

// Asks until the reply holds the text (values reach the store from other
// threads and timers); false after about ten seconds.
bool AskUntil(AutomationClient& peer, const std::string& line, const std::string& expected)
{
    for (int i = 0; i < 1000; ++i) {
        if (peer.ask(line).find(expected) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void Exercise(AutomationClient& peer)
{
    ASSERT_TRUE(peer.connected());
    EXPECT_NE(peer.ask("panels").find(R"("name":"CAN_PANEL","title":"DEDID","visible":true)"), std::string::npos);
    EXPECT_TRUE(AskUntil(peer, "get CAN_PANEL DaqStatus", "ticks 3"));  // the panel timer runs
    EXPECT_EQ(peer.ask("set CAN_PANEL Info_Out first\\n"), R"({"ok":true})");
    EXPECT_EQ(peer.ask("press CAN_PANEL CLEAR_INFO"), R"({"ok":true,"result":0})");
    EXPECT_EQ(peer.ask("get CAN_PANEL Info_Out"), R"({"ok":true,"value":""})");

    EXPECT_EQ(peer.ask("tab CAN_PANEL TAB_AREA TERMINAL"), R"({"ok":true})");
    EXPECT_EQ(peer.ask("set TERMINAL TX_TEXT hello"), R"({"ok":true})");
    EXPECT_EQ(peer.ask("press TERMINAL TX_TEXT"), R"({"ok":true,"result":0})");
    EXPECT_TRUE(AskUntil(peer, "get TERMINAL RX_TEXT", "hello 999\\n"));
    const std::string text = peer.ask("get TERMINAL RX_TEXT");
    EXPECT_NE(text.find("hello 0\\nhello 1\\nhello 2\\n"), std::string::npos);

    EXPECT_EQ(peer.ask("menu CAN_PANEL SYS_INFO"), R"({"ok":true})");
    EXPECT_NE(peer.ask("panels").find(R"("name":"SYS_PANEL","title":"System Information","visible":true)"),
              std::string::npos);
    EXPECT_EQ(peer.ask("press SYS_PANEL OKBUTTON"), R"({"ok":true,"result":0})");
    EXPECT_EQ(peer.ask("answer ok"), R"({"ok":true})");
    EXPECT_EQ(peer.ask("menu CAN_PANEL ABOUT_CVI"), R"({"ok":true})");
    EXPECT_NE(peer.ask("popups").find(R"("title":"LabWindows CVI Application")"), std::string::npos);
    EXPECT_EQ(peer.ask("tab CAN_PANEL TAB_AREA FLASH_PAN").rfind(R"({"ok":false)", 0), 0u);  // a hidden tab
}

// Qt's own threads are not instrumented for ThreadSanitizer and give false
// reports; the run-time's threads are checked by the headless tests.
#if defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_TSAN() GTEST_SKIP() << "Qt is not instrumented for ThreadSanitizer"
#else
#define SKIP_UNDER_TSAN() (void)0
#endif

TEST(QtHost, RunsOffscreenUnderAutomationAndEndsOnSigterm)
{
    SKIP_UNDER_TSAN();
    const std::string path = SocketPath("uirt-qt-");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("DEDID_AUTOMATION", path.c_str(), 1);
    ChildProcess host({DEDID_QT_HOST});
    {
        AutomationClient peer(path);
        Exercise(peer);
    }
    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(), 0);  // through the program's own exit path
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(QtHost, RunsOnARealXServer)
{
    SKIP_UNDER_TSAN();
    const char* xvfbRun = "/usr/bin/xvfb-run";
    if (access(xvfbRun, X_OK) != 0)
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb); the display test is skipped";
    const std::string path = SocketPath("uirt-xvfb-");
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Under AddressSanitizer: system libraries of the X platform leak at exit.
    setenv("LSAN_OPTIONS", "suppressions=" DEDID_LSAN_SUPPRESSIONS, 1);
    setenv("DEDID_AUTOMATION", path.c_str(), 1);
    ChildProcess host({xvfbRun, "-a", DEDID_QT_HOST});
    {
        AutomationClient peer(path);
        Exercise(peer);
        EXPECT_EQ(peer.ask("quit 0"), R"({"ok":true})");
    }
    EXPECT_EQ(host.wait(), 0);
}

}  // namespace
