// What a writer learns of frames that do not reach every receiver, and how
// ports survive faults of the bus folder and of the adapter.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "platform/pcan/connections.h"
#include "platform/pcan/virtual_bus.h"
#include "tests/pcan/driver_fixture.h"
#include "tests/support/child_process.h"

namespace {

class Transmit : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        addAdapter("pcan_usb", 1, "bus0");
        ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, "net", 1, 0x14));
    }

    // An endpoint on the bus that never reads: its socket fills and stays full.
    std::unique_ptr<vbus::Endpoint> stuckReceiver()
    {
        std::string error;
        auto endpoint = vbus::Endpoint::open("bus0", &error);
        EXPECT_TRUE(endpoint) << error;
        return endpoint;
    }

    // Reads the client's queue until a status frame arrives or five seconds pass.
    static std::optional<CanMsg> awaitStatus(HCANCLIENT client)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            CanMsg msg;
            if (CAN_Read(client, &msg, nullptr, nullptr) != CAN_ERR_OK)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            else if (msg.msgtype == CAN_MSGTYPE_STATUS)
                return msg;
        }
        return std::nullopt;
    }

    static uint64_t transmitDrops(const std::string& client_name)
    {
        uint64_t drops = 0;
        for (const pcan::ConnectedClient& c : pcan::connectedClients())
            drops += c.name == client_name ? c.transmit_drops : 0;
        return drops;
    }

    size_t socketsOnTheBus() const
    {
        size_t count = 0;
        std::error_code error;
        for (std::filesystem::directory_iterator it(dir_ + "/bus/bus0", error), end; !error && it != end;
             it.increment(error))
            count += it->path().extension() == ".sock";
        return count;
    }
};

// One receiver that stopped reading: the others get every frame at once, in
// order; the writer is told by a status frame that frames were dropped for it,
// and the counter of its connection (what pcan-netconfig list shows) says how many.
TEST_F(Transmit, FramesDroppedForAStuckReceiverAreReportedToTheWriter)
{
    HCANNET net = 0;
    HCANCLIENT writer = 0;
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterClient("writer", 0, &writer));
    ASSERT_EQ(CAN_ERR_OK, CAN_ConnectToNet(writer, "net", &net));
    const HCANCLIENT listener = connect("net");
    const auto stuck = stuckReceiver();

    constexpr uint32_t kFrames = 100;
    for (uint32_t i = 0; i < kFrames; ++i) {
        const CanMsg msg = frame(0x100 + i);
        ASSERT_EQ(CAN_ERR_OK, CAN_Write(writer, net, &msg, nullptr)) << i;
    }
    const std::vector<CanMsg> heard = readFrames(listener, kFrames);
    ASSERT_EQ(kFrames, heard.size());
    for (uint32_t i = 0; i < kFrames; ++i)
        EXPECT_EQ(0x100 + i, uint32_t{heard[i].id});  // a copy: the packed field may be misaligned

    const std::optional<CanMsg> status = awaitStatus(writer);
    ASSERT_TRUE(status) << "the writer was never told of the dropped frames";
    EXPECT_EQ(CAN_ERR_QXMTFULL, status->data[3]);
    const uint64_t dropped = transmitDrops("writer");
    EXPECT_GT(dropped, 0u);
    EXPECT_LT(dropped, kFrames) << "the stuck receiver's own socket holds some";
    EXPECT_EQ(stuck->dropped(), 0u);

    // Later frames still reach the listener at once and are counted as
    // dropped for the stuck receiver, without a status frame each.
    const CanMsg more = frame(0x300);
    EXPECT_EQ(CAN_ERR_OK, CAN_Write(writer, net, &more, nullptr));
    EXPECT_EQ(dropped + 1, transmitDrops("writer"));
    EXPECT_EQ(0x300u, readFrames(listener, 1).at(0).id);
    CanMsg msg;
    EXPECT_EQ(CAN_ERR_QRCVEMPTY, CAN_Read(writer, &msg, nullptr, nullptr));

    std::string output;
    ASSERT_EQ(0, runProgram({PCAN_NETCONFIG, "list"}, &output));
    const std::string row = " writer              " + std::to_string(dropped + 1) + "\n";
    EXPECT_NE(std::string::npos, output.find(row)) << output;
}

// With no receiver that takes the frame, CAN_Write says so.
TEST_F(Transmit, WriteToOnlyAStuckReceiverIsRefusedOnceItStalled)
{
    HCANNET net = 0;
    const HCANCLIENT writer = connect("net", &net);
    const auto stuck = stuckReceiver();
    const CanMsg msg = frame(0x100);
    uint32_t result = CAN_ERR_OK;
    for (int i = 0; i < 100 && result == CAN_ERR_OK; ++i)
        result = CAN_Write(writer, net, &msg, nullptr);
    ASSERT_EQ(CAN_ERR_OK, result) << "frames wait for a full receiver first";
    ASSERT_TRUE(awaitStatus(writer));
    EXPECT_EQ(CAN_ERR_QXMTFULL, CAN_Write(writer, net, &msg, nullptr));
}

// A port whose senders dropped frames for it hears of it as a receive overrun.
TEST_F(Transmit, PortToldOfMissedFramesGetsAnOverrunStatus)
{
    HCANNET net = 0;
    const HCANCLIENT reader = connect("net", &net);
    ASSERT_EQ(1u, socketsOnTheBus());
    std::string own_socket;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/bus/bus0"))
        own_socket = entry.path();
    // What a sender puts before its next frames after it dropped 7 for this port.
    vbus::Frame notice;
    notice.id = vbus::kMissedNoticeId;
    notice.len = 4;
    notice.data[0] = 7;
    uint8_t datagram[2 * vbus::kRecordSize];
    vbus::encodeRecord(notice, datagram);
    vbus::Frame next;
    next.id = 0x123;
    vbus::encodeRecord(next, datagram + vbus::kRecordSize);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, own_socket.c_str());
    ASSERT_EQ(static_cast<ssize_t>(sizeof(datagram)),
              ::sendto(fd, datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ::close(fd);

    const std::vector<CanMsg> got = readFrames(reader, 2);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(0x123u, got[0].id);
    EXPECT_EQ(CAN_MSGTYPE_STATUS, got[1].msgtype);
    EXPECT_EQ(CAN_ERR_OVERRUN, got[1].data[3]);
}

// The bus folder removed under connected clients: within a second their
// sockets are back, and frames flow again.
TEST_F(Transmit, ClientsHearEachOtherAgainAfterTheBusFolderWasRemoved)
{
    HCANNET net = 0;
    const HCANCLIENT a = connect("net", &net);
    const HCANCLIENT b = connect("net");
    ASSERT_EQ(2u, socketsOnTheBus());
    // Removed once: a removal that retried could take the sockets the
    // endpoints bind anew meanwhile, and counting them races with that too.
    std::error_code error;
    std::filesystem::remove_all(dir_ + "/bus/bus0", error);

    // Until both have bound again a frame may miss its receiver: write until
    // one arrives, each way.
    const auto heard = [&](HCANCLIENT from, HCANCLIENT to, uint32_t id) {
        const CanMsg msg = frame(id);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            CAN_Write(from, net, &msg, nullptr);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
            while (std::chrono::steady_clock::now() < until) {
                CanMsg got;
                if (CAN_Read(to, &got, nullptr, nullptr) != CAN_ERR_OK)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                else if (got.msgtype == CAN_MSGTYPE_STANDARD && got.id == id)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(heard(a, b, 0x222)) << "b never heard a again";
    EXPECT_TRUE(heard(b, a, 0x333)) << "a never heard b again";
}

TEST_F(Transmit, WriteOnANetWhoseAdapterIsGoneReportsItMissing)
{
    HCANNET net = 0;
    const HCANCLIENT client = connect("net", &net);
    const CanMsg msg = frame(0x100);
    ASSERT_EQ(CAN_ERR_OK, CAN_Write(client, net, &msg, nullptr));
    ASSERT_EQ(CAN_ERR_OK, pcan::removeVirtualAdapter("pcan_usb", 1, nullptr));
    uint32_t result = CAN_ERR_OK;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (result == CAN_ERR_OK && std::chrono::steady_clock::now() < deadline) {
        result = CAN_Write(client, net, &msg, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(CAN_ERR_HWMISSING, result);
}

}  // namespace
