// The driver operations in one process, in the order the set-up, the receive
// dispatcher and the exit sequence use them.
#include <linux/can.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/canframe/frame_convert.h"
#include "platform/pcan/driver_clock.h"
#include "platform/pcan/virtual_bus.h"
#include "tests/pcan/driver_fixture.h"

namespace {

// Returns an empty string whenever the call fails, so the tests can compare missing or
// foreign-family handles with "".
std::string hwName(HCANHW hw)
{
    char name[32] = {};
    return CAN_GetHwParam(hw, CAN_PARAM_NAME, name, sizeof(name)) == CAN_ERR_OK ? name : "";
}

uint8_t attachedNet(HCANHW hw)
{
    // Starts at 0xFF, so a call that fails without writing shows 255 instead of passing for the 0
    // that means no attached net.
    uint8_t net = 0xFF;
    EXPECT_EQ(CAN_ERR_OK, CAN_GetHwParam(hw, CAN_PARAM_HW_NET, &net, 1));
    return net;
}

// Net number whose name matches, as the set-up searches nets 1 to 32; 0 if none.
HCANNET findNetByName(const std::string& wanted)
{
    // The 20-byte buffer fits the 19-character limit on net names; numbers whose call fails, such
    // as free ones, are skipped.
    for (HCANNET net = 1; net <= 32; ++net) {
        char name[20];
        if (CAN_GetNetParam(net, CAN_PARAM_NAME, name, sizeof(name)) == CAN_ERR_OK && wanted == name)
            return net;
    }
    return 0;
}

using AdapterScan = DriverTest;

TEST_F(AdapterScan, FamiliesListTheirAdaptersWithNumbers)
{
    addAdapter("pcan_usb", 1, "bus0", "usb one");
    // Handles count within the current family in the order added: usb one is 1 and usb three is 2,
    // while pci two is handle 1 only after switching to pcan_pci.
    addAdapter("pcan_pci", 2, "bus1", "pci two");
    addAdapter("pcan_usb", 3, "bus0", "usb three");

    uint8_t number = 0;
    EXPECT_EQ("usb one", hwName(1));
    // Handle 2 reports the adapter number given when it was added, 3, not its handle.
    EXPECT_EQ(CAN_ERR_OK, CAN_GetHwParam(2, CAN_PARAM_USB_DEVNR, &number, 1));
    EXPECT_EQ(3, number);
    // Handle 3 lies in the handle range but has no adapter, so it is missing rather than illegal.
    EXPECT_EQ(CAN_ERR_HWMISSING, CAN_GetHwParam(3, CAN_PARAM_NAME, &number, 1));
    // A PCI parameter asked of a USB adapter is refused as the wrong type.
    EXPECT_EQ(CAN_ERR_ILLPARAMTYPE, CAN_GetHwParam(1, CAN_PARAM_PCI_CONTROLLER, &number, 1));
    uint32_t version = 0;
    EXPECT_EQ(CAN_ERR_OK, CAN_GetHwParam(1, CAN_PARAM_VERSION_MAJOR, &version, 4));
    EXPECT_EQ(1u, version);

    ASSERT_EQ(CAN_ERR_OK, CAN_SetDeviceName("pcan_pci"));
    EXPECT_EQ("pci two", hwName(1));
    EXPECT_EQ(CAN_ERR_OK, CAN_GetHwParam(1, CAN_PARAM_PCI_CONTROLLER, &number, 1));
    EXPECT_EQ(2, number);
    uint32_t port = 1, irq = 1;
    EXPECT_EQ(CAN_ERR_OK, CAN_GetHwParam(1, CAN_PARAM_PCI_PORT, &port, 4));
    EXPECT_EQ(CAN_ERR_OK, CAN_GetHwParam(1, CAN_PARAM_PCI_IRQ, &irq, 4));
    EXPECT_EQ(CAN_ERR_ILLPARAMTYPE, CAN_GetHwParam(1, CAN_PARAM_USB_DEVNR, &number, 1));
    // After the switch, handle 2 has no adapter, because the family has only one.
    EXPECT_EQ("", hwName(2));

    EXPECT_EQ(CAN_ERR_ILLFAMILY, CAN_SetDeviceName("pcan_isa"));
    EXPECT_EQ(CAN_ERR_ILLFAMILY, CAN_SetDeviceName(nullptr));
    // Handles 0 and 17 fall outside the handle range, unlike handle 3 above.
    EXPECT_EQ(CAN_ERR_ILLHW, CAN_GetHwParam(0, CAN_PARAM_NAME, &number, 32));
    EXPECT_EQ(CAN_ERR_ILLHW, CAN_GetHwParam(17, CAN_PARAM_NAME, &number, 32));
}

TEST_F(AdapterScan, TooSmallBufferGetsAnErrorAndNothingWritten)
{
    addAdapter("pcan_usb", 5, "bus0");
    struct Case {
        uint16_t param;
        uint16_t needed;
    };
    const Case cases[] = {{CAN_PARAM_NAME, 32},
                          {CAN_PARAM_VERSION_MAJOR, 4},
                          {CAN_PARAM_VERSION_MINOR, 4},
                          {CAN_PARAM_USB_DEVNR, 1},
                          {CAN_PARAM_HW_NET, 1}};
    for (const Case& c : cases) {
        uint8_t buffer[40];
        // The 0xAA fill shows whether a refused call wrote anything at all.
        std::memset(buffer, 0xAA, sizeof(buffer));
        // One byte short of what each parameter needs is refused, so names need 32 bytes, versions
        // 4, and adapter and net numbers 1.
        EXPECT_EQ(CAN_ERR_BUFFERSIZE, CAN_GetHwParam(1, c.param, buffer, static_cast<uint16_t>(c.needed - 1)))
            << c.param;
        for (const uint8_t byte : buffer)
            ASSERT_EQ(0xAA, byte) << "parameter " << c.param << " wrote into a too small buffer";
        EXPECT_EQ(CAN_ERR_OK, CAN_GetHwParam(1, c.param, buffer, c.needed)) << c.param;
    }
    char net_name[20];
    // A null buffer is refused as an illegal value even when its stated size would be large
    // enough.
    EXPECT_EQ(CAN_ERR_ILLPARAMVAL, CAN_GetHwParam(1, CAN_PARAM_NAME, nullptr, 32));
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, "n", 1, 0x1C));
    // Net names need 20 bytes, one more than the longest allowed name, and the bitrate needs 2.
    EXPECT_EQ(CAN_ERR_BUFFERSIZE, CAN_GetNetParam(1, CAN_PARAM_NAME, net_name, 19));
    EXPECT_EQ(CAN_ERR_BUFFERSIZE, CAN_GetNetParam(1, CAN_PARAM_NET_BITRATE, net_name, 1));
}

TEST_F(AdapterScan, RemovedAdapterIsMissingAndItsHandleIsNotReused)
{
    addAdapter("pcan_usb", 1, "bus0", "first");
    addAdapter("pcan_usb", 2, "bus1", "second");
    EXPECT_EQ(CAN_ERR_OK, CAN_Status(1));
    EXPECT_EQ(CAN_ERR_OK, CAN_Status(2));
    // Handle 1 becomes missing, while handle 2 keeps its adapter, so handles do not shift down.
    ASSERT_EQ(CAN_ERR_OK, pcan::removeVirtualAdapter("pcan_usb", 1, nullptr));
    EXPECT_EQ(CAN_ERR_HWMISSING, CAN_Status(1));
    EXPECT_EQ("", hwName(1));
    EXPECT_EQ("second", hwName(2));
    // Adding number 1 again gets handle 1 back.
    addAdapter("pcan_usb", 1, "bus0", "first");
    EXPECT_EQ(CAN_ERR_OK, CAN_Status(1)) << "plugged in again: same handle";
    EXPECT_EQ(CAN_ERR_ILLHW, CAN_Status(0));
}

using Nets = DriverTest;

TEST_F(Nets, CreateFindAndRemoveAsTheSetUpDoes)
{
    addAdapter("pcan_usb", 1, "bus0");
    // A net only becomes attached once a client connects, so a fresh adapter reports 0.
    EXPECT_EQ(0, attachedNet(1));
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(4, "tarvo_net_HW01", 1, 0x001C));
    EXPECT_EQ(4, findNetByName("tarvo_net_HW01"));
    uint16_t bitrate = 0;
    EXPECT_EQ(CAN_ERR_OK, CAN_GetNetParam(4, CAN_PARAM_NET_BITRATE, &bitrate, 2));
    EXPECT_EQ(0x001C, bitrate);
    // The attached-net parameter belongs to adapters, so asking it of a net is the wrong type.
    EXPECT_EQ(CAN_ERR_ILLPARAMTYPE, CAN_GetNetParam(4, CAN_PARAM_HW_NET, &bitrate, 2));

    // A taken number and a taken name are refused with different codes.
    EXPECT_EQ(CAN_ERR_NETEXISTS, CAN_RegisterNet(4, "other", 1, 0x001C));
    EXPECT_EQ(CAN_ERR_NETNAMEEXISTS, CAN_RegisterNet(5, "tarvo_net_HW01", 1, 0x001C));
    // Twenty characters is one too many; nineteen is the longest name accepted.
    EXPECT_EQ(CAN_ERR_NAMETOOLONG, CAN_RegisterNet(5, "twenty_characters_xx", 1, 0x001C));
    EXPECT_EQ(CAN_ERR_OK, CAN_RegisterNet(5, "nineteen_characters", 1, 0x001C));
    EXPECT_EQ(CAN_ERR_HWMISSING, CAN_RegisterNet(6, "no adapter", 2, 0x001C));
    // Net numbers run from 1 to 32, so 0 and 33 are illegal rather than absent.
    EXPECT_EQ(CAN_ERR_ILLNET, CAN_RegisterNet(33, "too high", 1, 0x001C));
    EXPECT_EQ(CAN_ERR_ILLNET, CAN_GetNetParam(0, CAN_PARAM_NAME, &bitrate, 20));

    EXPECT_EQ(CAN_ERR_OK, CAN_RemoveNet(4));
    EXPECT_EQ(0, findNetByName("tarvo_net_HW01"));
    // After removal, the number reads as having no net, for removal and for parameters alike.
    EXPECT_EQ(CAN_ERR_NONET, CAN_RemoveNet(4));
    EXPECT_EQ(CAN_ERR_NONET, CAN_GetNetParam(4, CAN_PARAM_NAME, &bitrate, 20));
}

TEST_F(Nets, FullTableIsRefused)
{
    addAdapter("pcan_usb", 1, "bus0");
    for (HCANNET net = 1; net <= 32; ++net)
        ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(net, ("net" + std::to_string(net)).c_str(), 1, 0x1C));
    // With all 32 numbers taken, the full table is reported before the number already in use.
    EXPECT_EQ(CAN_ERR_NETTABLEFULL, CAN_RegisterNet(1, "one more", 1, 0x1C));
    ASSERT_EQ(CAN_ERR_OK, CAN_RemoveNet(7));
    // A removed number can be registered again.
    EXPECT_EQ(CAN_ERR_OK, CAN_RegisterNet(7, "one more", 1, 0x1C));
}

TEST_F(Nets, AttachedNetFollowsConnectedClientsAndGuardsRemoval)
{
    addAdapter("pcan_usb", 1, "bus0");
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(3, "joined", 1, 0x1C));
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(4, "second", 1, 0x1C));
    HCANNET net = 0;
    const HCANCLIENT first = connect("joined", &net);
    const HCANCLIENT second = connect("joined");
    EXPECT_EQ(3, net);
    EXPECT_EQ(3, attachedNet(1));
    // A net with a connected client cannot be removed.
    EXPECT_EQ(CAN_ERR_NETINUSE, CAN_RemoveNet(3));

    HCANCLIENT other = 0;
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterClient("other", 0, &other));
    // The adapter serves one net at a time, so a second net on it cannot be connected while net 3
    // is active.
    EXPECT_EQ(CAN_ERR_HWBUSY, CAN_ConnectToNet(other, "second", &net)) << "adapter is active on another net";

    // The exit sequence: disconnect, then remove the net only when no one else keeps it.
    EXPECT_EQ(CAN_ERR_OK, CAN_DisconnectFromNet(first, 3));
    EXPECT_EQ(3, attachedNet(1)) << "the second client still keeps the net";
    EXPECT_EQ(CAN_ERR_OK, CAN_RemoveClient(second));
    // Removing the last client disconnects it, and the adapter detaches.
    EXPECT_EQ(0, attachedNet(1));
    EXPECT_EQ(CAN_ERR_OK, CAN_RemoveNet(3));
}

// The program as the only client: set-up creates its net, and the exit
// sequence (disconnect, attached net, net name, removal, client reset and
// removal) leaves the driver as it found it.
TEST_F(Nets, OnlyClientRemovesItsOwnNetAtExit)
{
    addAdapter("pcan_usb", 1, "bus0");
    ASSERT_EQ(0, attachedNet(1));
    ASSERT_EQ(0, findNetByName("tarvo_net_HW01"));
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, "tarvo_net_HW01", 1, 0x001C));
    HCANNET net = 0;
    const HCANCLIENT client = connectLikeTheProgram("tarvo_net_HW01", 0x101, net);
    // Both resets before any traffic succeed and do not undo the connection, so the write after
    // them still reaches the net.
    ASSERT_EQ(CAN_ERR_OK, CAN_ResetClient(client));
    ASSERT_EQ(CAN_ERR_OK, CAN_ResetHardware(1));
    const CanMsg tx = frame(0x101);
    ASSERT_EQ(CAN_ERR_OK, CAN_Write(client, net, &tx, nullptr));
    EXPECT_EQ(net, attachedNet(1));

    EXPECT_EQ(CAN_ERR_OK, CAN_DisconnectFromNet(client, net));
    // Once the only client disconnects, the adapter no longer reports the net as attached.
    EXPECT_NE(net, attachedNet(1));
    char name[20] = {};
    // The name stays readable after the disconnect, which is how the exit sequence confirms that
    // the net is its own before removing it.
    ASSERT_EQ(CAN_ERR_OK, CAN_GetNetParam(net, CAN_PARAM_NAME, name, sizeof(name)));
    EXPECT_STREQ("tarvo_net_HW01", name);
    EXPECT_EQ(CAN_ERR_OK, CAN_RemoveNet(net));
    // A client reset after its net is gone still succeeds, and the handle is only invalid after
    // removal.
    EXPECT_EQ(CAN_ERR_OK, CAN_ResetClient(client));
    EXPECT_EQ(CAN_ERR_OK, CAN_RemoveClient(client));
    EXPECT_EQ(0, findNetByName("tarvo_net_HW01"));
    EXPECT_EQ(CAN_ERR_ILLCLIENT, CAN_RemoveClient(client));
}

TEST_F(Nets, StaleConnectionOfADeadProcessDoesNotKeepTheNet)
{
    addAdapter("pcan_usb", 1, "bus0");
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(2, "left", 1, 0x1C));
    // What a crashed client leaves: its mark without a lock.
    std::filesystem::create_directories(dir_ + "/connections/2");
    std::ofstream(dir_ + "/connections/2/99999-0");
    EXPECT_EQ(0, attachedNet(1));
    EXPECT_EQ(CAN_ERR_OK, CAN_RemoveNet(2));
}

TEST_F(Nets, CorruptRegistryGivesACodeAndStaysAsItWas)
{
    addAdapter("pcan_usb", 1, "bus0");
    // The first line is well formed and the second is not, so a parser that stops at the first
    // good line would miss the corruption.
    const std::string garbage = "1 pcan_usb vdev:1 0x001C good\nthis is no net\n";
    std::ofstream(dir_ + "/nets") << garbage;
    char name[20];
    uint8_t net = 0;
    HCANCLIENT client = 0;
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterClient("c", 0, &client));
    // Every call that reads or changes the registry reports the corruption, including a connect to
    // the net named on the good line.
    EXPECT_EQ(CAN_ERR_REGISTRY, CAN_GetNetParam(1, CAN_PARAM_NAME, name, sizeof(name)));
    EXPECT_EQ(CAN_ERR_REGISTRY, CAN_RegisterNet(2, "new", 1, 0x1C));
    EXPECT_EQ(CAN_ERR_REGISTRY, CAN_RemoveNet(1));
    EXPECT_EQ(CAN_ERR_REGISTRY, CAN_ConnectToNet(client, "good", &net));
    EXPECT_EQ(CAN_ERR_REGISTRY, CAN_GetHwParam(1, CAN_PARAM_HW_NET, &net, 1));
    std::ifstream in(dir_ + "/nets");
    std::stringstream now;
    now << in.rdbuf();
    // The file is left byte for byte as written, so no call rewrote or repaired it.
    EXPECT_EQ(garbage, now.str());
    char text[256];
    EXPECT_EQ(CAN_ERR_OK, CAN_GetErrText(CAN_ERR_REGISTRY, text));
    EXPECT_NE(nullptr, std::strstr(text, "corrupt"));
}

// A named pipe in place of the registry would block a plain open for ever.
TEST_F(Nets, RegistryThatIsNoRegularFileGivesACodeAndNoHang)
{
    addAdapter("pcan_usb", 1, "bus0");
    // Both a named pipe and a directory give the state I/O code, and neither call blocks.
    for (const bool pipe : {true, false}) {
        const std::string path = dir_ + "/nets";
        std::filesystem::remove_all(path);
        if (pipe)
            ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
        else
            std::filesystem::create_directory(path);
        char name[20];
        EXPECT_EQ(CAN_ERR_STATEIO, CAN_GetNetParam(1, CAN_PARAM_NAME, name, sizeof(name))) << pipe;
        EXPECT_EQ(CAN_ERR_STATEIO, CAN_RegisterNet(1, "new", 1, 0x1C)) << pipe;
        // The pipe is still a pipe afterwards, so the driver did not replace it with a file.
        EXPECT_EQ(pipe, std::filesystem::is_fifo(path));
    }
}

// Each test gets adapter 1 of the USB family on bus0 with net 1, and peer_ joins the same bus as
// another node.
class Traffic : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        addAdapter("pcan_usb", 1, "bus0");
        ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, "net", 1, 0x1C));
        std::string error;
        // A separate endpoint on bus0 lets the test inject frames and status events and see what
        // the driver puts on the bus.
        peer_ = vbus::Endpoint::open("bus0", &error);
        ASSERT_TRUE(peer_) << error;
    }
    // data[0] repeats the low byte of the identifier, so every frame has one data byte.
    static vbus::Frame busFrame(uint32_t id)
    {
        vbus::Frame f;
        f.id = id;
        f.len = 1;
        f.data[0] = static_cast<uint8_t>(id);
        return f;
    }
    void fromBus(uint32_t id) { peer_->send(busFrame(id)); }
    // The frames in one datagram.
    void fromBus(std::initializer_list<uint32_t> ids)
    {
        std::vector<vbus::Frame> frames;
        for (const uint32_t id : ids)
            frames.push_back(busFrame(id));
        peer_->send(frames.data(), frames.size());
    }
    std::unique_ptr<vbus::Endpoint> peer_;
};

TEST_F(Traffic, ClientsOfTheNetSeeEachOtherAndTheBus)
{
    HCANNET net = 0;
    const HCANCLIENT a = connect("net", &net);
    const HCANCLIENT b = connect("net");
    const CanMsg sent = frame(0x123, {9, 8, 7});
    ASSERT_EQ(CAN_ERR_OK, CAN_Write(a, net, &sent, nullptr));
    // A frame written by one client reaches the other client of the same net and the bus.
    const auto at_b = readFrames(b, 1);
    ASSERT_EQ(1u, at_b.size());
    EXPECT_EQ(0x123u, uint32_t{at_b[0].id});
    EXPECT_EQ(3, at_b[0].len);
    EXPECT_EQ(7, at_b[0].data[2]);
    std::vector<vbus::Frame> on_bus;
    peer_->receive(on_bus, 2000);
    ASSERT_EQ(1u, on_bus.size());
    EXPECT_EQ(0x123u, on_bus[0].id);
    // A marker sent from the bus passes a's open filter; since nothing arrives before it, a did
    // not get its own frame back.
    EXPECT_TRUE(drain(a, 0x7FF, [&](const CanMsg& marker) { peer_->send(*pcan::toBusFrame(marker)); }).empty())
        << "no self reception unless asked for";

    // A frame from the bus reaches both clients.
    fromBus(0x321);
    EXPECT_EQ(1u, readFrames(a, 1).size());
    EXPECT_EQ(1u, readFrames(b, 1).size());
}

TEST_F(Traffic, SelfReceptionDeliversOwnFramesThroughTheFilter)
{
    HCANNET net = 0;
    const HCANCLIENT client = connectLikeTheProgram("net", 0x100, net);
    const CanMsg tx = frame(0x100);
    const CanMsg other = frame(0x105);
    // The write of 0x105 comes first, so its absence before the marker shows the filter, not
    // timing, kept it out.
    ASSERT_EQ(CAN_ERR_OK, CAN_Write(client, net, &other, nullptr));
    ASSERT_EQ(CAN_ERR_OK, CAN_Write(client, net, &tx, nullptr));
    const auto got = drain(
        client, 0x100, [&](const CanMsg& marker) { ASSERT_EQ(CAN_ERR_OK, CAN_Write(client, net, &marker, nullptr)); });
    ASSERT_EQ(1u, got.size()) << "only the registered identifier comes back";
    EXPECT_EQ(0x100u, uint32_t{got[0].id});
    // Self reception takes only 0 or 1 here, and 2 is refused.
    EXPECT_EQ(CAN_ERR_ILLPARAMVAL, CAN_SetClientParam(client, CAN_PARAM_SELF_RECEIVE, 2));
}

TEST_F(Traffic, ExactFilterPassesOnlyRegisteredRangesButAlwaysStatus)
{
    HCANCLIENT client = 0;
    HCANNET net = 0;
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterClient("DEDID", 0, &client));
    ASSERT_EQ(CAN_ERR_OK, CAN_ConnectToNet(client, "net", &net));
    ASSERT_EQ(CAN_ERR_OK, CAN_SetClientParam(client, CAN_PARAM_EXACT_FILTER, 1));
    const CanMsg rx = frame(0x101), first = frame(0x400), last = frame(0x401);
    // Ranges include both ends, so 0x101 alone and 0x400 to 0x401 pass.
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterMsg(client, net, &rx, &rx));
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterMsg(client, net, &first, &last));
    for (const uint32_t id : {0x100u, 0x101u, 0x102u, 0x3FFu, 0x400u, 0x401u, 0x402u})
        fromBus(id);
    peer_->send(vbus::makeStatusEvent(0x08));
    // The marker shares 0x101 with a frame sent above, but its four bytes MARK differ from that
    // frame's single byte, so drain stops only at the marker.
    const auto got = drain(client, 0x101, [&](const CanMsg& marker) { peer_->send(*pcan::toBusFrame(marker)); });
    std::vector<uint32_t> ids;
    for (const CanMsg& m : got)
        ids.push_back(m.msgtype == CAN_MSGTYPE_STATUS ? 0xFFFFu : m.id);
    // The neighbours 0x100, 0x102, 0x3FF and 0x402 are dropped, and the status event passes the
    // exact filter anyway.
    EXPECT_EQ((std::vector<uint32_t>{0x101, 0x400, 0x401, 0xFFFF}), ids);

    // A reversed range and a missing upper bound are both illegal values, and the next net number
    // is not one this client is connected to.
    EXPECT_EQ(CAN_ERR_ILLPARAMVAL, CAN_RegisterMsg(client, net, &last, &first)) << "reversed range";
    EXPECT_EQ(CAN_ERR_ILLPARAMVAL, CAN_RegisterMsg(client, net, &first, nullptr));
    EXPECT_EQ(CAN_ERR_ILLNET, CAN_RegisterMsg(client, net + 1, &first, &last));
}

TEST_F(Traffic, StatusEventsReachClientsAndCanStatusUntilCleared)
{
    HCANNET net = 0;
    const HCANCLIENT client = connect("net", &net);
    EXPECT_EQ(CAN_ERR_OK, CAN_Status(1));
    peer_->send(vbus::makeStatusEvent(0x10));
    auto got = readFrames(client, 1);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(CAN_MSGTYPE_STATUS, got[0].msgtype);
    // The event value is delivered in data[3] of a status frame.
    EXPECT_EQ(0x10, got[0].data[3]);
    EXPECT_EQ(CAN_ERR_BUSOFF, CAN_Status(1));
    // CAN_Status keeps reporting bus off on repeated calls; reading it does not clear it.
    EXPECT_EQ(CAN_ERR_BUSOFF, CAN_Status(1)) << "stays until cleared";
    // A status event of 0 clears the status.
    peer_->send(vbus::makeStatusEvent(0));
    got = readFrames(client, 1);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(CAN_ERR_OK, CAN_Status(1));

    peer_->send(vbus::makeStatusEvent(0x02));
    readFrames(client, 1);
    // Event 0x02 reports an overrun, and a later ordinary frame does not clear it.
    EXPECT_EQ(CAN_ERR_OVERRUN, CAN_Status(1));
    fromBus(0x200);
    readFrames(client, 1);
    ASSERT_EQ(CAN_ERR_OK, CAN_ResetHardware(1));
    // A hardware reset clears the status kept from the last event.
    EXPECT_EQ(CAN_ERR_OK, CAN_Status(1)) << "a reset clears the status";
}

TEST_F(Traffic, ResetsEmptyTheQueues)
{
    HCANNET net = 0;
    const HCANCLIENT client = connect("net", &net);
    // Frames of one datagram are queued together: once the first is read,
    // the others wait in the queue, however slowly the machine runs.
    fromBus({0x10, 0x11, 0x12});
    // Once the first frame is read, 0x11 and 0x12 are already queued, so the empty read below can
    // only come from the reset.
    ASSERT_EQ(1u, readFrames(client, 1).size());
    ASSERT_EQ(CAN_ERR_OK, CAN_ResetClient(client));
    CanMsg msg;
    EXPECT_EQ(CAN_ERR_QRCVEMPTY, CAN_Read(client, &msg, nullptr, nullptr));
    // The same holds for a hardware reset: the 0x14 left queued is discarded.
    fromBus({0x13, 0x14});
    ASSERT_EQ(1u, readFrames(client, 1).size());
    ASSERT_EQ(CAN_ERR_OK, CAN_ResetHardware(1));
    EXPECT_EQ(CAN_ERR_QRCVEMPTY, CAN_Read(client, &msg, nullptr, nullptr));
}

TEST_F(Traffic, FramesAreStampedWhenReceivedNotWhenRead)
{
    HCANNET net = 0;
    const HCANCLIENT client = connect("net", &net);
    // The reception event says the frame is queued; it is read only later.
    const int event = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_EQ(CAN_ERR_OK, CAN_SetClientParam(client, CAN_PARAM_ONRCV_EVENT, event));
    CanTimestamp before, after, empty_time;
    CAN_GetSystemTime(&before);
    fromBus(0x55);
    pollfd wait{event, POLLIN, 0};
    // The event fires when the frame is queued, so after is taken after reception and the 20 ms
    // sleep puts the read well after it.
    ASSERT_EQ(1, ::poll(&wait, 1, 5000));
    ::close(event);
    CAN_GetSystemTime(&after);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<CanTimestamp> times;
    ASSERT_EQ(1u, readFrames(client, 1, &times).size());
    EXPECT_GE(pcan::microsFromTimestamp(times[0]), pcan::microsFromTimestamp(before));
    // The stamp lies between before and after, so it was taken at reception and not at the later
    // read.
    EXPECT_LT(pcan::microsFromTimestamp(times[0]), pcan::microsFromTimestamp(after)) << "stamped at reception";

    CanMsg msg;
    EXPECT_EQ(CAN_ERR_QRCVEMPTY, CAN_Read(client, &msg, nullptr, &empty_time));
    // A read from the empty queue still fills the time, with the current time at or after after.
    EXPECT_GE(pcan::microsFromTimestamp(empty_time), pcan::microsFromTimestamp(after)) << "empty read gives the time";
}

TEST_F(Traffic, EventIsSignalledOnReception)
{
    HCANNET net = 0;
    const HCANCLIENT client = connect("net", &net);
    const int event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_EQ(CAN_ERR_OK, CAN_SetClientParam(client, CAN_PARAM_ONRCV_EVENT, event));
    ::close(event);  // the driver holds its own reference; a new descriptor must not be written
    const int reader = ::eventfd(0, EFD_CLOEXEC);
    // The new eventfd may reuse the number just closed; a signal on reader proves the driver
    // writes to the new event, and count is at least 1.
    ASSERT_EQ(CAN_ERR_OK, CAN_SetClientParam(client, CAN_PARAM_ONRCV_EVENT, reader));
    fromBus(0x77);
    pollfd wait{reader, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&wait, 1, 5000));
    uint64_t count = 0;
    ASSERT_EQ(8, ::read(reader, &count, sizeof(count)));
    EXPECT_GE(count, 1u);

    int pipe_fds[2];
    ASSERT_EQ(0, ::pipe(pipe_fds));
    // A pipe's write end is not accepted as an event, and -1 clears the event.
    EXPECT_EQ(CAN_ERR_ILLPARAMVAL, CAN_SetClientParam(client, CAN_PARAM_ONRCV_EVENT, pipe_fds[1]));
    EXPECT_EQ(CAN_ERR_OK, CAN_SetClientParam(client, CAN_PARAM_ONRCV_EVENT, -1));
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::close(reader);
}

TEST_F(Traffic, BadFramesAndUnknownHandlesAreRefused)
{
    HCANNET net = 0;
    const HCANCLIENT client = connect("net", &net);
    CanMsg too_long = frame(0x100);
    // Nine data bytes are one more than a frame holds.
    too_long.len = 9;
    // 0x800 is too wide for a standard identifier, which stops at 0x7FF, and status frames cannot
    // be written at all.
    CanMsg too_wide = frame(0x800);
    CanMsg status = frame(0x100);
    status.msgtype = CAN_MSGTYPE_STATUS;
    for (const CanMsg& bad : {too_long, too_wide, status})
        EXPECT_EQ(CAN_ERR_ILLFRAME, CAN_Write(client, net, &bad, nullptr));
    // 0x1FFFFFFF is accepted once the frame is marked extended.
    CanMsg extended = frame(0x1FFFFFFF);
    extended.msgtype = CAN_MSGTYPE_EXTENDED;
    EXPECT_EQ(CAN_ERR_OK, CAN_Write(client, net, &extended, nullptr));
    EXPECT_EQ(CAN_ERR_ILLNET, CAN_Write(client, net + 1, &extended, nullptr));
    EXPECT_EQ(CAN_ERR_ILLPARAMVAL, CAN_Write(client, net, nullptr, nullptr));

    ASSERT_EQ(CAN_ERR_OK, CAN_RemoveClient(client));
    CanMsg msg;
    uint32_t n = 0;
    CanTimestamp time;
    // A removed handle, 0 and 200, which was never registered, all give the same code for every
    // client call.
    for (const HCANCLIENT gone : {client, HCANCLIENT{0}, HCANCLIENT{200}}) {
        EXPECT_EQ(CAN_ERR_ILLCLIENT, CAN_Read(gone, &msg, &n, &time));
        EXPECT_EQ(CAN_ERR_ILLCLIENT, CAN_Write(gone, net, &msg, nullptr));
        EXPECT_EQ(CAN_ERR_ILLCLIENT, CAN_ConnectToNet(gone, "net", &net));
        EXPECT_EQ(CAN_ERR_ILLCLIENT, CAN_SetClientParam(gone, CAN_PARAM_EXACT_FILTER, 1));
        EXPECT_EQ(CAN_ERR_ILLCLIENT, CAN_RegisterMsg(gone, net, nullptr, nullptr));
        EXPECT_EQ(CAN_ERR_ILLCLIENT, CAN_ResetClient(gone));
        EXPECT_EQ(CAN_ERR_ILLCLIENT, CAN_DisconnectFromNet(gone, net));
        EXPECT_EQ(CAN_ERR_ILLCLIENT, CAN_RemoveClient(gone));
    }
    // Removing the client, without an explicit disconnect, detached the adapter.
    EXPECT_EQ(0, attachedNet(1)) << "removing the client disconnected it";
}

TEST_F(Traffic, ConnectErrors)
{
    HCANCLIENT client = 0;
    HCANNET net = 0;
    EXPECT_EQ(CAN_ERR_NAMETOOLONG, CAN_RegisterClient("twenty_characters_xx", 0, &client));
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterClient("c", 0, &client));
    EXPECT_EQ(CAN_ERR_NONET, CAN_ConnectToNet(client, "missing", &net));
    EXPECT_EQ(CAN_ERR_NAMETOOLONG, CAN_ConnectToNet(client, "twenty_characters_xx", &net));
    // Registering ranges before connecting is refused.
    EXPECT_EQ(CAN_ERR_NOTCONNECTED, CAN_RegisterMsg(client, 1, nullptr, nullptr));
    ASSERT_EQ(CAN_ERR_OK, CAN_ConnectToNet(client, "net", &net));
    // Connecting twice is refused, and so is disconnecting twice.
    EXPECT_EQ(CAN_ERR_CONNECTED, CAN_ConnectToNet(client, "net", &net));
    ASSERT_EQ(CAN_ERR_OK, CAN_DisconnectFromNet(client, net));
    EXPECT_EQ(CAN_ERR_NOTCONNECTED, CAN_DisconnectFromNet(client, net));

    ASSERT_EQ(CAN_ERR_OK, pcan::removeVirtualAdapter("pcan_usb", 1, nullptr));
    // With its adapter removed, the net still exists but cannot be connected.
    EXPECT_EQ(CAN_ERR_HWMISSING, CAN_ConnectToNet(client, "net", &net));
}

// A SocketCAN interface listed by sysfs, on a kernel without CAN sockets (as
// on the build machine) or without that interface: the connect fails with a
// code and a text, and leaves the net free.
TEST_F(Nets, SocketCanNetWithoutKernelSupportFailsClearly)
{
    const std::string interface_dir = dir_ + "/sys/class/net/can7";
    std::filesystem::create_directories(interface_dir);
    // With this type value in sysfs the scan lists can7 as handle 1, named as checked below.
    std::ofstream(interface_dir + "/type") << "280\n";
    char name[32] = {};
    ASSERT_EQ(CAN_ERR_OK, CAN_GetHwParam(1, CAN_PARAM_NAME, name, sizeof(name)));
    EXPECT_STREQ("SocketCAN can7", name);
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, "real", 1, 0x001C));

    // The probe decides which failure to expect: no CAN sockets in the kernel, or sockets but no
    // can7 interface.
    const int probe = ::socket(PF_CAN, SOCK_RAW, CAN_RAW);
    const bool kernel_has_can = probe >= 0;
    if (probe >= 0)
        ::close(probe);
    HCANCLIENT client = 0;
    HCANNET net = 0;
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterClient("c", 0, &client));
    const uint32_t result = CAN_ConnectToNet(client, "real", &net);
    EXPECT_EQ(kernel_has_can ? CAN_ERR_HWMISSING : CAN_ERR_NOCANSUPPORT, result);
    char text[256];
    EXPECT_EQ(CAN_ERR_OK, CAN_GetErrText(result, text));
    if (!kernel_has_can) {
        // Without kernel support the text names SocketCAN, so the user learns what is missing.
        EXPECT_NE(nullptr, std::strstr(text, "SocketCAN")) << text;
    }
    // The failed connect leaves the client unconnected and the net unattached, so it can be
    // removed.
    EXPECT_EQ(CAN_ERR_NOTCONNECTED, CAN_DisconnectFromNet(client, 1));
    EXPECT_EQ(0, attachedNet(1));
    EXPECT_EQ(CAN_ERR_OK, CAN_RemoveNet(1));
}

TEST(ErrorTexts, EveryCodeHasATextAndUnknownCodesSaySo)
{
    char text[256];
    for (uint32_t code : {CAN_ERR_OK, CAN_ERR_QRCVEMPTY, CAN_ERR_HWMISSING, CAN_ERR_ILLCLIENT, CAN_ERR_NOCANSUPPORT,
                          CAN_ERR_ILLNAME, CAN_ERR_BUSOFF | CAN_ERR_BUSHEAVY}) {
        EXPECT_EQ(CAN_ERR_OK, CAN_GetErrText(code, text)) << code;
        EXPECT_GT(std::strlen(text), 5u) << code;
    }
    // An unknown code is refused, and its text names the code in hex.
    EXPECT_NE(CAN_ERR_OK, CAN_GetErrText(0x9900, text));
    EXPECT_NE(nullptr, std::strstr(text, "0x9900"));
    char version[256];
    ASSERT_EQ(CAN_ERR_OK, CAN_VersionInfo(version));
    // The version text spans more than one line.
    EXPECT_NE(nullptr, std::strchr(version, '\n'));
}

}  // namespace
