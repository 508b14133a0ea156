// Frames a client loses because it read too late are reported to it, however
// many arrive after the loss.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pcan/client_queue.h"
#include "platform/pcan/pcan.h"
#include "platform/pcan/virtual_bus.h"
#include "tests/pcan/driver_fixture.h"

namespace {

pcan::RxEntry entry(uint32_t id)
{
    pcan::RxEntry e;
    e.msg.id = id;
    e.msg.len = 1;
    e.time.millis = id;
    e.net = 3;
    return e;
}

uint32_t lostCount(const CanMsg& status)
{
    return uint32_t{status.data[4]} << 24 | uint32_t{status.data[5]} << 16 | uint32_t{status.data[6]} << 8 |
           status.data[7];
}

struct Read {
    std::vector<uint32_t> ids;
    std::vector<uint32_t> losses;  // lost counts of the overrun status frames, in reading order
    std::vector<size_t> at;        // how many frames had been read before each of them
};

Read readAll(pcan::ClientQueue& queue)
{
    Read read;
    pcan::RxEntry e;
    while (queue.pop(e)) {
        if (e.msg.msgtype == CAN_MSGTYPE_STATUS) {
            EXPECT_EQ(CAN_ERR_QOVERRUN, e.msg.data[3]);
            read.losses.push_back(lostCount(e.msg));
            read.at.push_back(read.ids.size());
        } else {
            read.ids.push_back(uint32_t{e.msg.id});
        }
    }
    return read;
}

TEST(ClientQueueOverrun, TheReaderLearnsFirstHowManyFramesWereLostWhateverFollowed)
{
    struct Case {
        size_t capacity;
        uint32_t pushed;
        uint32_t lost;
    };
    // A pending overrun takes one place, so a full queue of 4 keeps 3 frames.
    const Case cases[] = {
        {4, 4, 0},           // exactly full: nothing lost
        {4, 5, 2},           // one too many
        {4, 9, 6},           // more than twice the capacity
        {4, 1000, 997},      // far more
        {1024, 5000, 3977},  // the case that lost every notice before
    };
    for (const Case& c : cases) {
        pcan::ClientQueue queue(c.capacity);
        for (uint32_t id = 1; id <= c.pushed; ++id)
            queue.push(entry(id));
        const Read read = readAll(queue);
        const std::string which = std::to_string(c.capacity) + "/" + std::to_string(c.pushed);
        if (c.lost == 0) {
            EXPECT_TRUE(read.losses.empty()) << which;
        } else {
            ASSERT_EQ(1u, read.losses.size()) << which;
            EXPECT_EQ(c.lost, read.losses[0]) << which;
            EXPECT_EQ(0u, read.at[0]) << which << ": the notice comes before the frames that survived";
        }
        ASSERT_EQ(c.pushed - c.lost, read.ids.size()) << which;
        for (size_t i = 0; i < read.ids.size(); ++i)
            ASSERT_EQ(c.lost + 1 + i, read.ids[i]) << which << ": the newest frames are kept in order";
    }
}

TEST(ClientQueueOverrun, EachLossBetweenTwoReadsIsReportedOnItsOwn)
{
    pcan::ClientQueue queue(4);
    for (uint32_t id = 1; id <= 10; ++id)
        queue.push(entry(id));
    pcan::RxEntry e;
    ASSERT_TRUE(queue.pop(e));
    EXPECT_EQ(CAN_MSGTYPE_STATUS, e.msg.msgtype);
    EXPECT_EQ(7u, lostCount(e.msg));
    EXPECT_EQ(3, e.net);
    EXPECT_EQ(5u, uint32_t{e.time.millis}) << "stamped with the arrival that first overflowed";
    ASSERT_TRUE(queue.pop(e));
    EXPECT_EQ(8u, uint32_t{e.msg.id});

    for (uint32_t id = 11; id <= 20; ++id)
        queue.push(entry(id));
    const Read read = readAll(queue);
    ASSERT_EQ(1u, read.losses.size());
    EXPECT_EQ(9u, read.losses[0]) << "frames 9 to 17 dropped";
    EXPECT_EQ((std::vector<uint32_t>{18, 19, 20}), read.ids);
}

TEST(ClientQueueOverrun, ClearingForgetsAPendingLoss)
{
    pcan::ClientQueue queue(4);
    for (uint32_t id = 1; id <= 10; ++id)
        queue.push(entry(id));
    queue.clear();
    EXPECT_EQ(0u, queue.size());
    pcan::RxEntry e;
    EXPECT_FALSE(queue.pop(e));
}

using SlowReader = DriverTest;

// A client that reads only after three times its queue's capacity arrived:
// every frame it does not read is counted in an overrun notice.
TEST_F(SlowReader, EveryFrameIsEitherReadOrCountedAsLost)
{
    addAdapter("pcan_usb", 1, "bus0");
    ASSERT_EQ(CAN_ERR_OK, CAN_RegisterNet(1, "net", 1, 0x1C));
    const HCANCLIENT slow = connect("net");
    const HCANCLIENT other = connect("net");
    std::string error;
    const auto peer = vbus::Endpoint::open("bus0", &error);
    ASSERT_TRUE(peer) << error;

    constexpr uint32_t kSent = 3 * pcan::kClientQueueCapacity;
    constexpr uint32_t kMarker = 0x7FF;
    std::vector<vbus::Frame> batch;
    for (uint32_t n = 0; n <= kSent; ++n) {
        vbus::Frame frame;
        frame.id = n == kSent ? kMarker : n % kMarker;
        batch.push_back(frame);
        if (batch.size() == vbus::kMaxRecordsPerDatagram || n == kSent) {
            peer->send(batch.data(), batch.size());
            batch.clear();
        }
    }
    // The marker reaching the other client tells that everything was sent to both.
    bool marker_seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (CanMsg msg; !marker_seen && std::chrono::steady_clock::now() < deadline;) {
        if (CAN_Read(other, &msg, nullptr, nullptr) == CAN_ERR_OK)
            marker_seen = msg.msgtype == 0 && msg.id == kMarker;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(marker_seen);

    uint64_t read = 0, lost = 0;
    size_t notices = 0;
    for (CanMsg msg; std::chrono::steady_clock::now() < deadline;) {
        if (CAN_Read(slow, &msg, nullptr, nullptr) != CAN_ERR_OK) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (msg.msgtype == CAN_MSGTYPE_STATUS) {
            EXPECT_EQ(CAN_ERR_QOVERRUN, msg.data[3]);
            lost += lostCount(msg);
            ++notices;
        } else if (msg.id == kMarker) {
            break;
        } else {
            ++read;
        }
    }
    EXPECT_GE(notices, 1u);
    EXPECT_GT(lost, pcan::kClientQueueCapacity);
    EXPECT_EQ(kSent, read + lost) << read << " read, " << lost << " reported lost";
}

}  // namespace
