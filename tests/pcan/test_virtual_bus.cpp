#include "platform/pcan/virtual_bus.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/support/remove_tree.h"

namespace {

// Each test gets a private driver state directory.
class VirtualBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vbus-test-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        ::setenv("DEDID_PCAN_DIR", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("DEDID_PCAN_DIR");
        RemoveTree(dir_);
    }
    std::unique_ptr<vbus::Endpoint> open(const std::string& bus = "bus0")
    {
        std::string error;
        auto endpoint = vbus::Endpoint::open(bus, &error);
        EXPECT_TRUE(endpoint) << error;
        return endpoint;
    }
    std::string dir_;
};

vbus::Frame frame(uint32_t id, std::initializer_list<uint8_t> bytes)
{
    vbus::Frame f;
    f.id = id;
    f.len = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), f.data);
    return f;
}

TEST(VirtualBusRecord, HasTheSocketCanFrameLayout)
{
    uint8_t record[vbus::kRecordSize];
    vbus::encodeRecord(frame(0x80000123 | vbus::kRemoteFlag, {1, 2, 3}), record);
    const uint8_t expected[vbus::kRecordSize] = {0x23, 0x01, 0x00, 0xC0, 3, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(record, expected, sizeof(expected)));

    const vbus::Frame back = vbus::decodeRecord(record);
    EXPECT_EQ(0xC0000123u, back.id);
    EXPECT_EQ(3, back.len);
    EXPECT_EQ(3, back.data[2]);
}

TEST(VirtualBusRecord, StatusEventCarriesTheStatusInByteThree)
{
    const vbus::Frame event = vbus::makeStatusEvent(0x10);
    EXPECT_EQ(vbus::kErrorFlag, event.id);
    EXPECT_EQ(0x10, event.data[3]);
}

TEST(VirtualBusName, RejectsNamesThatAreNoSingleDirectory)
{
    for (const char* bad : {"", ".", "..", "a/b", "a b", "../x"})
        EXPECT_FALSE(vbus::isValidBusName(bad)) << bad;
    for (const char* good : {"bus0", "test.bus-1", "A_B"})
        EXPECT_TRUE(vbus::isValidBusName(good)) << good;
}

TEST_F(VirtualBus, EveryOtherEndpointReceivesInOrderButNotTheSender)
{
    auto a = open(), b = open(), c = open();
    std::vector<vbus::Frame> sent;
    for (uint8_t i = 0; i < 200; ++i)
        sent.push_back(frame(0x100 + i, {i, static_cast<uint8_t>(i * 3)}));
    a->send(sent.data(), sent.size());

    for (auto* receiver : {b.get(), c.get()}) {
        std::vector<vbus::Frame> got;
        while (got.size() < sent.size() && receiver->receive(got, 1000) > 0) {}
        ASSERT_EQ(sent.size(), got.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].id, got[i].id);
            EXPECT_EQ(sent[i].data[1], got[i].data[1]);
        }
    }
    std::vector<vbus::Frame> own;
    EXPECT_EQ(0u, a->receive(own, 20));
}

TEST_F(VirtualBus, StaleSocketIsRemovedAndLiveOnesStay)
{
    auto a = open(), b = open();
    // A socket whose process ended without cleaning up: bound, then closed.
    const std::string stale = vbus::busDirectory("bus0") + "/99999-0.sock";
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, stale.c_str());
    ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ::close(fd);

    auto late = open();  // binds after the stale file appeared
    a->send(frame(0x101, {1}));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(b->socketPath()));
    std::vector<vbus::Frame> got;
    EXPECT_EQ(1u, b->receive(got, 1000));
    EXPECT_EQ(1u, late->receive(got, 1000));
    EXPECT_EQ(0u, a->dropped());
}

TEST_F(VirtualBus, FullReceiverIsRetriedThenDroppedAndCounted)
{
    auto sender = open(), sleeper = open();
    // The sleeper never reads: the kernel queue fills and later sends give up after a second.
    const vbus::Frame f = frame(0x200, {0});
    for (int i = 0; i < 2000 && sender->dropped() == 0; ++i)
        sender->send(f);
    EXPECT_GT(sender->dropped(), 0u);
    EXPECT_TRUE(std::filesystem::exists(sleeper->socketPath()));
    std::vector<vbus::Frame> got;
    EXPECT_GT(sleeper->receive(got), 0u);
}

// A receiver that stopped reading costs the sender its second of patience
// once, not once per datagram; the other receivers get every frame, and the
// stalled one gets frames again as soon as it reads.
TEST_F(VirtualBus, StalledReceiverDoesNotHoldUpTheOthersAndRecovers)
{
    auto sender = open(), sleeper = open(), listener = open();
    std::vector<vbus::Frame> got;
    uint64_t sent = 0;
    for (; sent < 2000 && sender->dropped() == 0; ++sent) {
        sender->send(frame(0x200, {0}));
        listener->receive(got);
    }
    ASSERT_GT(sender->dropped(), 0u);
    const uint64_t dropped_before = sender->dropped();
    for (int i = 0; i < 20; ++i, ++sent) {
        sender->send(frame(0x201, {static_cast<uint8_t>(i)}));
        listener->receive(got);
    }
    EXPECT_EQ(dropped_before + 20, sender->dropped());
    listener->receive(got);
    EXPECT_EQ(sent, got.size());

    sleeper->receive(got);  // reads its backlog
    got.clear();
    sender->send(frame(0x202, {7}));
    ASSERT_EQ(1u, sleeper->receive(got, 1000));
    EXPECT_EQ(0x202u, got[0].id);
}

// A receiver that read too late is told how many frames it missed before the
// next frames reach it; the notice itself is no frame.
TEST_F(VirtualBus, ReceiverIsToldHowManyFramesItMissed)
{
    auto sender = open(), sleeper = open();
    for (int i = 0; i < 2000 && sender->dropped() == 0; ++i)
        sender->send(frame(0x200, {0}));
    ASSERT_GT(sender->dropped(), 0u);
    std::vector<vbus::Frame> got;
    sleeper->receive(got);
    EXPECT_EQ(0u, sleeper->missed()) << "told only when the sender reaches it again";
    got.clear();
    sender->send(frame(0x201, {1}));
    ASSERT_EQ(1u, sleeper->receive(got, 1000));
    EXPECT_EQ(0x201u, got[0].id);
    EXPECT_EQ(sender->dropped(), sleeper->missed());
}

// When the bus folder is removed under running endpoints, a receiving
// endpoint binds its socket again, and the others reach it there.
TEST_F(VirtualBus, EndpointBindsAgainWhenTheBusFolderIsRemoved)
{
    auto a = open(), b = open();
    a->send(frame(0x300, {1}));
    std::vector<vbus::Frame> got;
    ASSERT_EQ(1u, b->receive(got, 1000));

    RemoveTree(vbus::busDirectory("bus0"));
    ASSERT_FALSE(std::filesystem::exists(b->socketPath()));
    // The removal wakes b's descriptor; receiving binds the socket again.
    pollfd descriptor{b->fd(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&descriptor, 1, 5000));
    b->receive(got);
    EXPECT_TRUE(std::filesystem::exists(b->socketPath()));

    got.clear();
    a->send(frame(0x301, {2}));
    ASSERT_EQ(1u, b->receive(got, 1000));
    EXPECT_EQ(0x301u, got[0].id);
    EXPECT_EQ(0u, a->dropped());

    auto late = open();  // a new endpoint finds b in the new folder
    late->send(frame(0x302, {3}));
    got.clear();
    ASSERT_EQ(1u, b->receive(got, 1000));
    EXPECT_EQ(0x302u, got[0].id);
}

// Without the driver state folder the nets are gone too: the endpoint does not
// make the folder again behind everyone's back, it says so.
TEST_F(VirtualBus, EndpointSaysSoWhenTheWholeStateFolderIsRemoved)
{
    auto b = open();
    RemoveTree(dir_);
    pollfd descriptor{b->fd(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&descriptor, 1, 5000));
    std::vector<vbus::Frame> got;
    testing::internal::CaptureStderr();
    b->receive(got);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("the driver state folder " + dir_ + " is gone")) << said;
    EXPECT_FALSE(std::filesystem::exists(dir_));
}

TEST_F(VirtualBus, MalformedDatagramsYieldOnlyWholeValidRecords)
{
    auto sender = open(), receiver = open();
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, receiver->socketPath().c_str());
    uint8_t bytes[40] = {};
    bytes[0] = 0x11;
    bytes[4] = 2;  // a valid record
    bytes[16] = 0x22;
    bytes[20] = 9;  // length 9: no CAN frame
    ASSERT_EQ(40, ::sendto(fd, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ::close(fd);

    std::vector<vbus::Frame> got;
    receiver->receive(got, 1000);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0x11u, got[0].id);
}

TEST_F(VirtualBus, OpenFailsClearlyForABadBusName)
{
    std::string error;
    EXPECT_EQ(nullptr, vbus::Endpoint::open("../escape", &error));
    EXPECT_NE(std::string::npos, error.find("invalid bus name"));
}

}  // namespace
