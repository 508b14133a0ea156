// The frames one sender keeps for one full receiver: order, patience, the
// notice of missed frames, and the limit of what waits.
#include "platform/pcan/outbound_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vbus::Delivery;
using vbus::Frame;
using vbus::OutboundQueue;
using vbus::SendReport;
using Clock = OutboundQueue::Clock;

// The notice builder gives this identifier, far above the numbered frames' identifiers, so the
// checks can tell the notice from data frames.
constexpr uint32_t kNoticeId = 0x20000001;

// The queue calls this with the number of missed frames; only the low byte is kept, which is
// enough for the six expected below.
Frame notice(uint64_t missed)
{
    Frame f;
    f.id = kNoticeId;
    f.data[0] = static_cast<uint8_t>(missed);
    return f;
}

// A receiver that takes frames while it has room and records them.
struct FakeReceiver {
    // gone is tested before full, so a receiver with both set reports gone.
    bool full = false;
    bool gone = false;
    std::vector<Frame> got;
    // The callable captures this, so the receiver must outlive every call the queue makes through
    // it; each call takes the whole batch or none of it.
    OutboundQueue::Send send()
    {
        return [this](const Frame* frames, size_t count) {
            if (gone)
                return Delivery::gone;
            if (full)
                return Delivery::full;
            got.insert(got.end(), frames, frames + count);
            return Delivery::sent;
        };
    }
};

// Identifiers run from first upward so the order of arrival can be checked; all other fields keep
// their defaults.
std::vector<Frame> numbered(uint32_t first, uint32_t count)
{
    std::vector<Frame> frames(count);
    for (uint32_t i = 0; i < count; ++i)
        frames[i].id = first + i;
    return frames;
}

TEST(OutboundQueue, FramesReachAReceiverThatWasFullInTheOrderSent)
{
    OutboundQueue queue(notice);
    FakeReceiver receiver;
    const auto t0 = Clock::now();
    // Frames 7 to 13, 21 to 27 and so on meet a full receiver; offer still counts each as accepted
    // because it waits, and all share t0, so the patience never runs out.
    for (uint32_t i = 0; i < 300; ++i) {
        receiver.full = (i / 7) % 2 == 1;  // full for runs of seven frames
        SendReport report;
        const Frame f = numbered(i, 1)[0];
        EXPECT_EQ(1u, queue.offer(&f, 1, receiver.send(), t0, report));
        EXPECT_EQ(0u, report.dropped);
    }
    receiver.full = false;
    SendReport report;
    // A single retry with room delivers everything waiting, and the order check shows that frames
    // offered while others waited never overtook them.
    queue.retry(receiver.send(), t0, report);
    EXPECT_FALSE(queue.waiting());
    ASSERT_EQ(300u, receiver.got.size());
    for (uint32_t i = 0; i < 300; ++i)
        EXPECT_EQ(i, receiver.got[i].id);
}

TEST(OutboundQueue, FullReceiverLosesWaitingFramesAfterThePatienceAndIsToldOnce)
{
    OutboundQueue queue(notice);
    FakeReceiver receiver;
    receiver.full = true;
    const auto t0 = Clock::now();
    const std::vector<Frame> five = numbered(0, 5);
    SendReport offered;
    EXPECT_EQ(5u, queue.offer(five.data(), 5, receiver.send(), t0, offered));
    EXPECT_TRUE(offered.waiting);
    EXPECT_EQ(0u, offered.dropped);

    // One millisecond short of the patience, the five frames still wait and none count as dropped.
    SendReport early;
    queue.retry(receiver.send(), t0 + vbus::kFullReceiverPatience - std::chrono::milliseconds(1), early);
    EXPECT_TRUE(early.waiting);
    EXPECT_EQ(0u, early.dropped);

    SendReport late;
    // At exactly the patience, the waiting frames are dropped and the loss is marked as beginning
    // here.
    queue.retry(receiver.send(), t0 + vbus::kFullReceiverPatience, late);
    EXPECT_FALSE(late.waiting);
    EXPECT_EQ(5u, late.dropped);
    EXPECT_TRUE(late.loss_began);

    // Stalled: later frames are tried once and dropped, in the same loss.
    SendReport stalled;
    const Frame f = numbered(5, 1)[0];
    // While stalled, an offer returns 0 accepted and its drop joins the loss already begun.
    EXPECT_EQ(0u, queue.offer(&f, 1, receiver.send(), t0 + std::chrono::seconds(2), stalled));
    EXPECT_EQ(1u, stalled.dropped);
    EXPECT_FALSE(stalled.loss_began);
    EXPECT_FALSE(stalled.waiting);

    // Reading again: the notice of six missed frames comes first.
    receiver.full = false;
    SendReport back;
    const Frame g = numbered(6, 1)[0];
    // The notice counts 5 + 1 = 6, the drops of that one loss, and arrives before frame 6 in the
    // same delivery.
    EXPECT_EQ(1u, queue.offer(&g, 1, receiver.send(), t0 + std::chrono::seconds(3), back));
    ASSERT_EQ(2u, receiver.got.size());
    EXPECT_EQ(kNoticeId, receiver.got[0].id);
    EXPECT_EQ(6, receiver.got[0].data[0]);
    EXPECT_EQ(6u, receiver.got[1].id);
}

TEST(OutboundQueue, FramesBeyondTheWaitingLimitAreDropped)
{
    OutboundQueue queue;
    FakeReceiver receiver;
    receiver.full = true;
    // Without a notice builder the queue keeps kMaxWaitingFrames for the full receiver and drops
    // the 10 beyond at once, which begins a loss without waiting for the patience.
    const std::vector<Frame> frames = numbered(0, vbus::kMaxWaitingFrames + 10);
    SendReport report;
    EXPECT_EQ(vbus::kMaxWaitingFrames,
              queue.offer(frames.data(), frames.size(), receiver.send(), Clock::now(), report));
    EXPECT_EQ(10u, report.dropped);
    EXPECT_TRUE(report.loss_began);
}

TEST(OutboundQueue, GoneReceiverEndsWithoutLoss)
{
    OutboundQueue queue;
    FakeReceiver receiver;
    receiver.gone = true;
    const std::vector<Frame> frames = numbered(0, 3);
    SendReport report;
    // A gone receiver takes nothing, yet its frames are not counted as dropped and none are kept
    // waiting.
    EXPECT_EQ(0u, queue.offer(frames.data(), 3, receiver.send(), Clock::now(), report));
    EXPECT_TRUE(report.gone);
    EXPECT_EQ(0u, report.dropped);
    EXPECT_FALSE(queue.waiting());
}

}  // namespace
