// CTarvoPCan on the CAN driver layer: a private driver state with one virtual
// adapter on bus "bus0" and the net "TestNet"; a peer endpoint on the bus
// plays the device.
#include "valuedump/tarvo_pcan.h"

#include <poll.h>

#include <chrono>
#include <thread>

#include "platform/pcan/virtual_bus.h"
#include "scratch_dir.h"
#include "tests/pcan/driver_fixture.h"
#include "valuedump/paramlist_log.h"

namespace {

constexpr const char* kNet = "TestNet";

bool IsIdleTick(uint32_t result, const CanFrame& frame)
{
    return result == 0 && frame.identifier == 0 && frame.length == 0;
}

class TarvoPCanTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        addAdapter("pcan_usb", 1, "bus0");
        ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, kNet, 1, 0x1C));
        std::string error;
        m_peer = vbus::Endpoint::open("bus0", &error);
        ASSERT_TRUE(m_peer) << error;
        LogSetLevel(1);
        LogOpen(dir_ + "/" + kParamListLogName);
    }
    void TearDown() override
    {
        m_can.Close();
        LogClose();
        LogSetLevel(1);
        DriverTest::TearDown();
    }

    // Opened and filtered as ValueDump does it: two ranges with a gap between.
    void OpenOnTheNet()
    {
        ASSERT_EQ(0u, m_can.Open(kNet, 0));
        ASSERT_EQ(0u, m_can.RegisterFilter(0x6C2, 0x6C3));
        ASSERT_EQ(0u, m_can.RegisterFilter(0x400, 0x401));
    }

    // The next Read result that is neither "nothing new" nor an idle tick,
    // with `frame` as that Read left it; 5 when none comes within five seconds.
    uint32_t NextRead(CanFrame& frame)
    {
        const CanFrame before = frame;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            frame = before;
            const uint32_t result = m_can.Read(&frame);
            if (result != CTarvoCan::kNothingNew && !IsIdleTick(result, frame)) {
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return CTarvoCan::kNothingNew;
    }

    void FromDevice(uint32_t id, std::initializer_list<uint8_t> bytes)
    {
        vbus::Frame frame;
        frame.id = id;
        frame.len = static_cast<uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), frame.data);
        m_peer->send(frame);
    }

    std::string Log() const { return ScratchDir::Read(dir_ + "/" + kParamListLogName); }

    CTarvoPCan m_can;
    std::unique_ptr<vbus::Endpoint> m_peer;
};

std::string DriverText(uint32_t status)
{
    char text[256];
    CAN_GetErrText(status, text);
    return text;
}

}  // namespace

TEST_F(TarvoPCanTest, OpenJoinsTheNetAndPassesOnlyTheRegisteredRange)
{
    LogSetLevel(2);
    OpenOnTheNet();
    EXPECT_TRUE(m_can.IsOpen());

    // Outside the ranges first: had the filter let them pass, they would come
    // first. 0x500 lies between the ranges, where only the exact filter stops it.
    FromDevice(0x3FF, {1});
    FromDevice(0x500, {2});
    FromDevice(0x401, {0x84, 0, 0, 0x10, 0, 0, 0, 42});
    CanFrame frame;
    ASSERT_EQ(0u, NextRead(frame));
    EXPECT_EQ(0x401, frame.identifier);
    EXPECT_EQ(8, frame.length);
    EXPECT_EQ(42, frame.data[7]);

    // A written frame goes on the bus and comes back to the client itself.
    const CanFrame request{0x400, 8, {0x04, 0, 0, 0x10, 1, 2, 3, 4}, 0};
    ASSERT_EQ(0u, m_can.Write(&request));
    std::vector<vbus::Frame> on_bus;
    ASSERT_EQ(1u, m_peer->receive(on_bus, 5000));
    EXPECT_EQ(0x400u, on_bus[0].id);
    EXPECT_EQ(4, on_bus[0].data[7]);
    ASSERT_EQ(0u, NextRead(frame));
    EXPECT_EQ(0x400, frame.identifier);
    EXPECT_EQ(4, frame.data[7]);

    const std::string log = Log();
    for (const char* line : {"\tInfo\t The net 'TestNet' was sucessfully connected|\r\n",
                             "\tInfo\t The 'exact CAN filter' feature was sucessfully activated|\r\n",
                             "\tInfo\t Receiving of TX messages was enabled|\r\n",
                             "\tInfo\t The CAN filter for ID 0x400 - 0x401 was sucessfully opened||\r\n"}) {
        EXPECT_NE(std::string::npos, log.find(line)) << line << " in\n" << log;
    }

    m_can.Close();
    EXPECT_FALSE(m_can.IsOpen());
    EXPECT_EQ(1u, m_can.Write(&request));
}

TEST_F(TarvoPCanTest, OpenFailsWithTheReasonInTheLogAndTheErrorText)
{
    const struct {
        const char* net;
        const char* log_line;
        std::string error_text;
    } cases[] = {
        {"NoSuchNet", "\tError\t The net 'NoSuchNet' wasn't sucessfully connected|\r\n", DriverText(CAN_ERR_NONET)},
        // 19 characters still reach the driver, 20 are refused before.
        {"NetNameOf19Letters_", "\tError\t The net 'NetNameOf19Letters_' wasn't sucessfully connected|\r\n",
         DriverText(CAN_ERR_NONET)},
        {"NetNameOf20Letters__",
         "\tError\t The net name 'NetNameOf20Letters__' is too long (at most 19 characters)|\r\n",
         "net name longer than 19 characters"},
    };
    for (const auto& c : cases) {
        CTarvoPCan can;
        EXPECT_EQ(1u, can.Open(c.net, 0)) << c.net;
        EXPECT_FALSE(can.IsOpen()) << c.net;
        EXPECT_EQ(c.error_text, can.GetErrorText()) << c.net;
        EXPECT_NE(std::string::npos, Log().find(c.log_line)) << Log();
        can.Close();
    }
}

TEST_F(TarvoPCanTest, WithoutAClientNothingIsSentOrRead)
{
    const CanFrame request{0x400, 8, {0x04}, 0};
    EXPECT_EQ(1u, m_can.Write(&request));
    CanFrame frame;
    EXPECT_EQ(1u, m_can.Read(&frame));
    EXPECT_EQ(7u, m_can.RegisterFilter(0x400, 0x401));
    EXPECT_NE(std::string::npos, Log().find("\tError\t The CAN filter for ID 0x400 - 0x401  failed|\r\n")) << Log();

    std::vector<vbus::Frame> on_bus;
    EXPECT_EQ(0u, m_peer->receive(on_bus, 200));
}

TEST_F(TarvoPCanTest, IdleBusGivesAnEmptyFrameOncePerTickInterval)
{
    OpenOnTheNet();
    constexpr uint32_t kInterval = 50;
    m_can.SetTickInterval(kInterval);

    CanFrame first{0x123, 8, {}, 0};
    uint32_t result = CTarvoCan::kNothingNew;
    while (result == CTarvoCan::kNothingNew) {
        result = m_can.Read(&first);
    }
    ASSERT_TRUE(IsIdleTick(result, first)) << result;
    EXPECT_EQ(CTarvoCan::kNothingNew, m_can.Read(&first));

    CanFrame second{0x123, 8, {}, 0};
    while ((result = m_can.Read(&second)) == CTarvoCan::kNothingNew) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(IsIdleTick(result, second)) << result;
    EXPECT_GT(second.time - first.time, kInterval);
}

TEST_F(TarvoPCanTest, FramesOtherThanStandardDataAreNotCopied)
{
    OpenOnTheNet();
    // Extended identifiers pass only a range of their own; m_can's client is
    // the only client of this process, so it is the one that takes it.
    CanMsg first;
    first.id = 0x401;
    first.msgtype = CAN_MSGTYPE_EXTENDED;
    for (int client = 1; client <= 255; ++client) {
        CAN_RegisterMsg(static_cast<HCANCLIENT>(client), 1, &first, &first);
    }

    const struct {
        const char* what;
        vbus::Frame frame;
        uint32_t result;
    } cases[] = {
        {"status frame", vbus::makeStatusEvent(0x08), 16},
        {"remote frame", vbus::Frame{0x401 | vbus::kRemoteFlag, 0, {}}, 4},
        {"extended frame", vbus::Frame{0x401 | vbus::kExtendedFlag, 8, {0x84}}, 4},
    };
    for (const auto& c : cases) {
        m_peer->send(c.frame);
        CanFrame frame{0x123, 3, {7, 7, 7}, 99};
        EXPECT_EQ(c.result, NextRead(frame)) << c.what;
        EXPECT_EQ(0x123, frame.identifier) << c.what;
        EXPECT_EQ(3, frame.length) << c.what;
    }
}

TEST_F(TarvoPCanTest, ReceiveEventIsSignalledOnReception)
{
    int event = -1;
    EXPECT_EQ(3u, m_can.CreateReceiveEvent(&event));  // no client yet
    EXPECT_EQ(-1, event);

    OpenOnTheNet();
    ASSERT_EQ(0u, m_can.CreateReceiveEvent(&event));
    FromDevice(0x401, {0x84});
    pollfd ready{event, POLLIN, 0};
    EXPECT_EQ(1, poll(&ready, 1, 5000));
}
