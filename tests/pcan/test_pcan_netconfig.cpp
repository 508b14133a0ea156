// pcan-netconfig as a user runs it.
#include "tests/pcan/driver_fixture.h"
#include "tests/support/child_process.h"

namespace {

const std::string kTool = PCAN_NETCONFIG;

using NetConfig = DriverTest;

TEST_F(NetConfig, BadArgumentsGiveUsageAndFailure)
{
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"list", "extra"},
        {"add-adapter", "isa", "1", "name", "bus0"},
        {"add-adapter", "usb", "256", "name", "bus0"},
        {"add-adapter", "usb", "x", "name", "bus0"},
        {"remove-adapter", "usb"},
        {"add-net", "n", "usb", "1", "0x10000"},
        {"send", "bus0", "1234#00"},
        {"send", "bus0", "101#123"},
        {"send", "bus0", "101#001122334455667788"},
        {"dump", "bus0", "-1"},
        {"status", "bus0", "256"},
        {"add-adapter", "usb", "1", "name", "../escape"},
        {"add-adapter", "usb", "1", "a name longer than thirty-one chars", "bus0"},
        {"add-net", "twenty_characters_xx", "usb", "1"},
        {"remove-net", "twenty_characters_xx"},
        {"send", "../escape", "101#00"},
        {"status", "bus/0", "4"},
        {"dump", "", "1"},
    };
    for (std::vector<std::string> args : bad) {
        args.insert(args.begin(), kTool);
        std::string output;
        // Exit status 2 marks a rejected command line; the next test expects 1 for a command the
        // driver refuses, so the two kinds of failure stay apart.
        EXPECT_EQ(2, runProgram(args, &output)) << args[1];
        EXPECT_NE(std::string::npos, output.find("usage: pcan-netconfig")) << output;
    }
    // A bus named "../escape" would resolve from dir_/bus to dir_/escape, so this checks that the
    // rejected name created nothing outside the bus directory.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/escape"));
}

// The steps run in order: add-net fails while adapter usb 1 is missing, then the adapter is added,
// then adding the same adapter again and removing an unknown net must both fail.
TEST_F(NetConfig, ErrorsOfTheDriverAreReportedAndChangeNothing)
{
    std::string output;
    EXPECT_EQ(1, runProgram({kTool, "add-net", "n", "usb", "1"}, &output));
    EXPECT_NE(std::string::npos, output.find("missing")) << output;
    ASSERT_EQ(0, runProgram({kTool, "add-adapter", "usb", "1", "name", "bus0"}));
    EXPECT_EQ(1, runProgram({kTool, "add-adapter", "usb", "1", "again", "bus0"}, &output));
    EXPECT_EQ(1, runProgram({kTool, "remove-net", "none"}, &output));
    EXPECT_EQ(0, runProgram({kTool, "list"}, &output));
    // The spacing is matched exactly, so any change to the list column widths must change this
    // string too.
    EXPECT_NE(std::string::npos, output.find("pcan_usb  1      1      name ")) << output;
    // The refused second add-adapter must not have replaced the first adapter's name.
    EXPECT_EQ(std::string::npos, output.find("again")) << output;
}

TEST_F(NetConfig, ListAddRemoveSendAndDumpRoundTrip)
{
    ASSERT_EQ(0, runProgram({kTool, "add-adapter", "usb", "3", "PCAN-USB demo", "bus0"}));
    std::string output;
    ASSERT_EQ(0, runProgram({kTool, "add-net", "tarvo_net_HW01", "usb", "3"}, &output)) << output;

    // The driver sees what the tool made, and the tool sees the driver's client.
    HCANNET net = 0;
    // This client keeps the net in use, which is why remove-net must fail further down until the
    // client is removed.
    const HCANCLIENT client = connect("tarvo_net_HW01", &net);
    ASSERT_EQ(0, runProgram({kTool, "list"}, &output));
    EXPECT_NE(std::string::npos, output.find("pcan_usb  1      3      PCAN-USB demo")) << output;
    EXPECT_NE(std::string::npos, output.find("tarvo_net_HW01      pcan_usb 3")) << output;
    EXPECT_NE(std::string::npos, output.find("0x001C")) << output;
    EXPECT_EQ(1, runProgram({kTool, "remove-net", "tarvo_net_HW01"}, &output)) << "net in use";

    const std::string bus_dir = dir_ + "/bus/bus0";
    const auto sockets = [&] {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(bus_dir))
            n += entry.path().extension() == ".sock";
        return n;
    };
    // dump must join the bus before anything is sent, or it could miss the first frame. This waits
    // up to 500 × 10 ms for its socket to appear.
    const size_t before = sockets();
    ChildProcess dump({kTool, "dump", "bus0", "3", "--table"});
    for (int i = 0; i < 500 && sockets() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const CanMsg msg = frame(0x100, {0x03, 0x00, 0x01});
    ASSERT_EQ(CAN_ERR_OK, CAN_Write(client, net, &msg, nullptr));
    ASSERT_EQ(0, runProgram({kTool, "send", "bus0", "101#8400000200000001"}));
    ASSERT_EQ(0, runProgram({kTool, "status", "bus0", "0x10"}));
    // The three lines come in sending order: the client's write, the tool's send, then the status
    // event, which prints as 20000000 with the 0x10 in the fourth byte.
    EXPECT_EQ("100 [3] 03 00 01", dump.readLine());
    EXPECT_EQ("101 [8] 84 00 00 02 00 00 00 01", dump.readLine());
    EXPECT_EQ("20000000 [8] 00 00 00 10 00 00 00 00", dump.readLine());
    // Given a count of 3, dump ends on its own after those lines, with status 0.
    EXPECT_EQ(0, dump.wait());

    // The client does not get back its own 0x100 write. It reads only the tool's 0x101 frame and
    // the status, in that order.
    const auto got = readFrames(client, 2);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(0x101u, uint32_t{got[0].id});
    EXPECT_EQ(CAN_MSGTYPE_STATUS, got[1].msgtype);

    // The client goes first so that remove-net, refused above while the net was in use, now
    // succeeds.
    CAN_RemoveClient(client);
    EXPECT_EQ(0, runProgram({kTool, "remove-net", "tarvo_net_HW01"}));
    EXPECT_EQ(0, runProgram({kTool, "remove-adapter", "usb", "3"}));
    ASSERT_EQ(0, runProgram({kTool, "list"}, &output));
    EXPECT_EQ(std::string::npos, output.find("tarvo_net_HW01")) << output;
}

}  // namespace
