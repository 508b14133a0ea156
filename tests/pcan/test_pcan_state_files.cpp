// The driver state files: stable hardware handles in the adapter list, and no
// temporary files left behind by writers that were killed.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/pcan/adapters.h"
#include "platform/pcan/state_files.h"
#include "platform/whole_file.h"
#include "tests/pcan/driver_fixture.h"

namespace {

// The handle that a process starting now gives each adapter ("vdev:1" -> 1).
std::map<std::string, int> freshHandles(const std::string& family)
{
    // Built anew on each call, so the result is what the state files give a process starting now,
    // with nothing cached from earlier calls.
    pcan::AdapterHandles handles;
    std::map<std::string, int> found;
    // Every handle from 1 to kMaxHardware is tried, and each one that resolves maps the adapter's
    // identity to that handle, e.g. adapter number 1 of the family gives "vdev:1" -> 1.
    for (uint8_t hw = 1; hw <= pcan::kMaxHardware; ++hw) {
        pcan::Adapter adapter;
        if (handles.resolve(family, hw, adapter, nullptr) == CAN_ERR_OK)
            found[adapter.identity] = hw;
    }
    return found;
}

TEST(AdapterListText, ReadsHandlesAndGivesLinesWithoutOneTheLowestFree)
{
    std::vector<pcan::VirtualAdapter> adapters;
    std::string error;
    // The second and fourth lines are of the older form without a handle.
    ASSERT_TRUE(
        pcan::parseAdapterList("pcan_usb 7 handle=2 bus0 seven\n"
                               "pcan_usb 3 bus0 three with blanks\n"
                               "pcan_pci 3 handle=2 bus1 card\n"
                               "pcan_usb 9 bus1 handle=5 is a name here\n",
                               adapters, &error))
        << error;
    ASSERT_EQ(4u, adapters.size());
    EXPECT_EQ(2, adapters[0].handle);
    // Handle 2 is taken by the first line, so pcan_usb's lowest free handle is 1.
    EXPECT_EQ(1, adapters[1].handle) << "lowest free of its family";
    EXPECT_EQ("three with blanks", adapters[1].name);
    // pcan_pci may reuse handle 2 because the same value is already used by pcan_usb, in a
    // different family.
    EXPECT_EQ(2, adapters[2].handle) << "handles count per family";
    // "handle=5" after the bus is part of the name, not a handle; with 1 and 2 taken in pcan_usb
    // the adapter gets 3.
    EXPECT_EQ(3, adapters[3].handle);
    EXPECT_EQ("handle=5 is a name here", adapters[3].name);

    std::vector<pcan::VirtualAdapter> back;
    // Formatting then parsing must give back the same handles, including those assigned to lines
    // that had none, so the formatter writes every handle out.
    ASSERT_TRUE(pcan::parseAdapterList(pcan::formatAdapterList(adapters), back, &error)) << error;
    ASSERT_EQ(4u, back.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(adapters[i].handle, back[i].handle) << i;
        EXPECT_EQ(adapters[i].name, back[i].name) << i;
        EXPECT_EQ(adapters[i].bus, back[i].bus) << i;
    }

    // Each text breaks one rule: a duplicate handle in a family, handle 0, handle 17, a handle
    // that is not a number, and a missing name. Each error must name the line.
    for (const char* bad :
         {"pcan_usb 1 handle=1 bus0 a\npcan_usb 2 handle=1 bus0 b\n", "pcan_usb 1 handle=0 bus0 a\n",
          "pcan_usb 1 handle=17 bus0 a\n", "pcan_usb 1 handle=x bus0 a\n", "pcan_usb 1 handle=1 bus0\n"}) {
        EXPECT_FALSE(pcan::parseAdapterList(bad, adapters, &error)) << bad;
        EXPECT_NE(std::string::npos, error.find("line ")) << error;
    }
}

using AdapterHandleFile = DriverTest;

TEST_F(AdapterHandleFile, AnAdapterKeepsItsHandleWhileOthersAreRemovedAndAddedAgain)
{
    addAdapter("pcan_usb", 1, "bus0", "first");
    addAdapter("pcan_usb", 2, "bus1", "second");
    addAdapter("pcan_usb", 3, "bus2", "third");
    // Handles follow the order in which the adapters were added.
    EXPECT_EQ((std::map<std::string, int>{{"vdev:1", 1}, {"vdev:2", 2}, {"vdev:3", 3}}), freshHandles("pcan_usb"));

    // Removed and added again it comes last in the file, yet keeps the lowest free handle;
    // the others keep theirs.
    ASSERT_EQ(CAN_ERR_OK, pcan::removeVirtualAdapter("pcan_usb", 1, nullptr));
    EXPECT_EQ((std::map<std::string, int>{{"vdev:2", 2}, {"vdev:3", 3}}), freshHandles("pcan_usb"));
    // Re-added at the end of the file, adapter 1 still gets handle 1, since that is the lowest
    // free one.
    addAdapter("pcan_usb", 1, "bus0", "first");
    EXPECT_EQ((std::map<std::string, int>{{"vdev:1", 1}, {"vdev:2", 2}, {"vdev:3", 3}}), freshHandles("pcan_usb"));

    // A new adapter takes the handle of one removed; nobody else moves.
    ASSERT_EQ(CAN_ERR_OK, pcan::removeVirtualAdapter("pcan_usb", 2, nullptr));
    // Removing adapter 2 freed handle 2, and adapter 9 takes it.
    addAdapter("pcan_usb", 9, "bus3", "ninth");
    // The pcan_pci family counts its handles separately, so this adapter gets 1.
    addAdapter("pcan_pci", 2, "bus3", "card");
    EXPECT_EQ((std::map<std::string, int>{{"vdev:1", 1}, {"vdev:9", 2}, {"vdev:3", 3}}), freshHandles("pcan_usb"));
    EXPECT_EQ((std::map<std::string, int>{{"vdev:2", 1}}), freshHandles("pcan_pci"));

    // A SocketCAN interface takes a handle left free by the virtual adapters.
    ASSERT_EQ(CAN_ERR_OK, pcan::removeVirtualAdapter("pcan_usb", 9, nullptr));
    const std::string iface = dir_ + "/sys/class/net/can0";
    std::filesystem::create_directories(iface);
    // 280 is the Linux device type for CAN. With no device link the interface counts as pcan_usb,
    // and it takes handle 2, which adapter 9 freed.
    std::ofstream(iface + "/type") << "280\n";
    EXPECT_EQ((std::map<std::string, int>{{"vdev:1", 1}, {"if:can0", 2}, {"vdev:3", 3}}), freshHandles("pcan_usb"));
}

TEST_F(AdapterHandleFile, AnOldListWithoutHandlesIsReadAndKeepsItsHandlesFromThenOn)
{
    std::filesystem::create_directories(dir_);
    ASSERT_EQ("", ReplaceWholeFile(pcan::adapterListPath(),
                                   "# FAMILY NUMBER BUS NAME\n"
                                   "pcan_usb 5 bus0 five\n"
                                   "pcan_usb 2 bus1 two\n"));
    // Lines without handles get them in file order: adapter 5 gets 1 and adapter 2 gets 2.
    EXPECT_EQ((std::map<std::string, int>{{"vdev:5", 1}, {"vdev:2", 2}}), freshHandles("pcan_usb"));
    ASSERT_EQ(CAN_ERR_OK, pcan::removeVirtualAdapter("pcan_usb", 5, nullptr));
    // If adapter 2 had no stored handle it would fall back to the lowest free one, 1. Keeping 2
    // shows that the removal wrote the assigned handles to the file.
    EXPECT_EQ((std::map<std::string, int>{{"vdev:2", 2}}), freshHandles("pcan_usb"))
        << "the first update stored the handles";
}

TEST_F(AdapterHandleFile, TemporaryFilesOfDeadWritersAreRemovedAtTheNextUpdate)
{
    addAdapter("pcan_usb", 1, "bus0");
    // The child exits at once, and waitpid reaps it, so its pid names a process that no longer
    // exists.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(dead, ::waitpid(dead, nullptr, 0));
    const std::string dead_pid = std::to_string(dead);
    const std::string live_pid = std::to_string(::getppid());
    const std::vector<std::string> gone = {".nets." + dead_pid + ".0.tmp", ".adapters." + dead_pid + ".17.tmp"};
    // These must stay: the parent's and this process's pids are live, and the other three lack the
    // leading dot, have text before the pid, or lack the counter.
    const std::vector<std::string> kept = {
        ".nets." + live_pid + ".3.tmp", ".nets." + std::to_string(::getpid()) + ".4.tmp", "nets." + dead_pid + ".0.tmp",
        ".nets.x" + dead_pid + ".0.tmp", ".nets." + dead_pid + ".tmp"};
    for (const std::string& name : gone)
        std::ofstream(dir_ + "/" + name) << "half\n";
    for (const std::string& name : kept)
        std::ofstream(dir_ + "/" + name) << "half\n";

    // Registering a net is the state file update that sweeps the temporary files.
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, "net", 1, 0x001C));
    for (const std::string& name : gone)
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + name)) << name;
}

}  // namespace
