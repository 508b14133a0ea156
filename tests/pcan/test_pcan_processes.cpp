// The driver across processes: traffic between two processes on one virtual
// bus, nets that outlive the process that made them, concurrent registration,
// and clients of processes that end or die.
#include <fstream>
#include <set>
#include <sstream>

#include "platform/pcan/net_registry.h"
#include "tests/pcan/driver_fixture.h"
#include "tests/support/child_process.h"

namespace {

using Processes = DriverTest;

// Path of the helper program that the tests start as a child process; each test gives it a
// subcommand ("echo", "register" or "hold") followed by a net name or prefix and, where needed, a
// count.
const std::string kPeer = PCAN_TEST_PEER;

// Starts at 0xFF so a failed query yields a value that no check expects; the EXPECT records the
// failure without stopping the test. The tests read 0 as "no net attached".
uint8_t attachedNet(HCANHW hw)
{
    uint8_t net = 0xFF;
    EXPECT_EQ(CAN_ERR_OK, CAN_GetHwParam(hw, CAN_PARAM_HW_NET, &net, 1));
    return net;
}

TEST_F(Processes, FramesTravelBothWaysBetweenTwoProcesses)
{
    addAdapter("pcan_usb", 1, "bus0");
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, "shared", 1, 0x1C));
    HCANNET net = 0;
    const HCANCLIENT client = connect("shared", &net);
    ChildProcess peer({kPeer, "echo", "shared", "50"});
    // Waiting for "ready" makes sure the peer is connected before any frame is written, so none of
    // the 50 can reach the bus ahead of it.
    ASSERT_EQ("ready", peer.readLine());
    EXPECT_EQ(1, attachedNet(1));

    for (uint8_t i = 0; i < 50; ++i) {
        // The second byte is i XOR 0x5A (i=3 gives 0x59), so it differs from the first and a
        // swapped or stale byte would show.
        const CanMsg msg = frame(0x200, {i, static_cast<uint8_t>(i ^ 0x5A)});
        ASSERT_EQ(CAN_ERR_OK, CAN_Write(client, net, &msg, nullptr));
    }
    const auto answers = readFrames(client, 50);
    ASSERT_EQ(50u, answers.size());
    for (uint8_t i = 0; i < 50; ++i) {
        EXPECT_EQ(0x201u, uint32_t{answers[i].id});
        EXPECT_EQ(i, answers[i].data[0]) << "in order, nothing lost";
        EXPECT_EQ(i ^ 0x5A, answers[i].data[1]);
    }
    EXPECT_EQ(0, peer.wait());
}

TEST_F(Processes, NetsPersistAfterTheProcessThatMadeThemEnds)
{
    addAdapter("pcan_usb", 1, "bus0");
    // The peer registers nets named from the prefix plus an index starting at 0, so one net gives
    // "tarvo_net_HW00". The peer has exited before the registry is read.
    ASSERT_EQ(0, runProgram({kPeer, "register", "tarvo_net_HW0", "1"}));
    // 20 bytes hold the 14 characters of the name plus the terminator.
    char name[20] = {};
    ASSERT_EQ(CAN_ERR_OK, CAN_GetNetParam(1, CAN_PARAM_NAME, name, sizeof(name)));
    EXPECT_STREQ("tarvo_net_HW00", name);
    HCANNET net = 0;
    connect("tarvo_net_HW00", &net);
    EXPECT_EQ(1, net);
}

TEST_F(Processes, ConcurrentRegistrationLosesNothing)
{
    addAdapter("pcan_usb", 1, "bus0");
    // Both children start before either is waited on, so their registrations overlap. 16 nets each
    // must give 32 distinct names; a write that overwrote the other process's would leave fewer.
    ChildProcess a({kPeer, "register", "a", "16"});
    ChildProcess b({kPeer, "register", "b", "16"});
    EXPECT_EQ(0, a.wait()) << a.readAll();
    EXPECT_EQ(0, b.wait()) << b.readAll();
    std::vector<pcan::NetEntry> nets;
    std::string detail;
    // Reads the registry from the state file itself, not through a client.
    ASSERT_EQ(CAN_ERR_OK, pcan::loadNets(nets, &detail)) << detail;
    std::set<std::string> names;
    for (const pcan::NetEntry& n : nets)
        names.insert(n.name);
    EXPECT_EQ(32u, names.size());
    EXPECT_TRUE(names.count("a15") && names.count("b15"));
}

TEST_F(Processes, AnotherProcessKeepsTheNetUntilItEndsOrDies)
{
    addAdapter("pcan_usb", 1, "bus0");
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(2, "tarvo_net_HW01", 1, 0x1C));
    {
        ChildProcess holder({kPeer, "hold", "tarvo_net_HW01"});
        ASSERT_EQ("ready", holder.readLine());
        EXPECT_EQ(2, attachedNet(1));
        // A client held by another process blocks removal of the net.
        EXPECT_EQ(CAN_ERR_NETINUSE, CAN_RemoveNet(2));
        holder.closeInput();
        EXPECT_EQ(0, holder.wait());
    }
    EXPECT_EQ(0, attachedNet(1));

    ChildProcess crasher({kPeer, "hold", "tarvo_net_HW01"});
    ASSERT_EQ("ready", crasher.readLine());
    EXPECT_EQ(2, attachedNet(1));
    // Killed, the crasher gets no chance to disconnect, so freeing hardware 1 depends on the
    // driver noticing that the process is gone.
    crasher.kill();
    crasher.wait();
    EXPECT_EQ(0, attachedNet(1)) << "a dead client keeps nothing";
    EXPECT_EQ(CAN_ERR_OK, CAN_RemoveNet(2));
}

}  // namespace
