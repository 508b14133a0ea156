/*
 * Sends a sender's frames to one receiver in units of at most unit_ frames, and keeps in a deque,
 * in order, whatever a full receiver refused. offer only sends new frames while nothing is
 * waiting. It queues the rest up to kMaxWaitingFrames and drops anything beyond that. retry drains
 * the waiting frames. When the receiver has made no progress for kFullReceiverPatience, retry
 * drops them and marks the receiver stalled. Before each unit, tellMissed sends a notice with the
 * count of dropped frames, so the receiver learns of a gap before it gets the frames that follow
 * it. tookFrames resets progress_, stalled_ and losing_ whenever a unit is taken.
 */
#include "platform/pcan/outbound_queue.h"

#include <algorithm>

namespace vbus {

// Counts are added and flags are or-ed, so a merged report shows a condition when any of its parts
// had it.
void SendReport::add(const SendReport& other)
{
    dropped += other.dropped;
    loss_began |= other.loss_began;
    waiting |= other.waiting;
    gone |= other.gone;
}

size_t OutboundQueue::offer(const Frame* frames, size_t count, const Send& send, Clock::time_point now,
                            SendReport& report)
{
    // Waiting frames go first. The loop below only sends while the queue is empty, so new frames
    // never overtake older ones.
    if (!frames_.empty())
        retry(send, now, report);
    size_t sent = 0;
    while (frames_.empty() && sent < count) {
        const size_t n = std::min(count - sent, unit_);
        Delivery delivery = tellMissed(send);
        if (delivery == Delivery::sent)
            delivery = send(frames + sent, n);
        if (delivery == Delivery::gone) {
            report.gone = true;
            frames_.clear();
            return 0;
        }
        if (delivery == Delivery::full)
            break;
        sent += n;
        tookFrames(now);
    }
    const size_t rest = count - sent;
    if (rest == 0)
        return count;
    // A stalled receiver has had its one try in the loop above. The frames it did not take are
    // dropped, not queued.
    if (stalled_) {
        drop(rest, report);
        return sent;
    }
    if (frames_.empty())
        progress_ = now;
    // Example: with 65,530 frames waiting and 10 left over, 6 are kept and 4 are dropped.
    const size_t kept = std::min(rest, kMaxWaitingFrames - frames_.size());
    frames_.insert(frames_.end(), frames + sent, frames + sent + kept);
    drop(rest - kept, report);
    report.waiting = true;
    return sent + kept;
}

void OutboundQueue::retry(const Send& send, Clock::time_point now, SendReport& report)
{
    // A deque is not contiguous, so each unit is copied into this array before it is sent. unit_
    // must not exceed kMaxRecordsPerDatagram, or the copy would not fit.
    Frame unit[kMaxRecordsPerDatagram];
    while (!frames_.empty()) {
        const size_t n = std::min(frames_.size(), unit_);
        std::copy_n(frames_.begin(), n, unit);
        Delivery delivery = tellMissed(send);
        if (delivery == Delivery::sent)
            delivery = send(unit, n);
        if (delivery == Delivery::gone) {
            report.gone = true;
            frames_.clear();
            return;
        }
        if (delivery == Delivery::full)
            break;
        frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(n));
        tookFrames(now);
    }
    if (frames_.empty())
        return;
    // progress_ holds the time of the last unit taken, or of the moment the first frame began to
    // wait. So once a full patience passes with no progress, everything waiting is dropped and
    // later frames are no longer queued.
    if (now - progress_ >= kFullReceiverPatience) {
        const size_t n = frames_.size();
        frames_.clear();
        stalled_ = true;
        drop(n, report);
        return;
    }
    report.waiting = true;
}

Delivery OutboundQueue::tellMissed(const Send& send)
{
    if (missed_ == 0)
        return Delivery::sent;
    if (!notice_) {
        missed_ = 0;
        return Delivery::sent;
    }
    // When the receiver is full, missed_ is kept. The notice is tried again before the next unit,
    // and by then it also counts any frames dropped in the meantime.
    const Frame notice = notice_(missed_);
    const Delivery delivery = send(&notice, 1);
    if (delivery == Delivery::sent)
        missed_ = 0;
    return delivery;
}

void OutboundQueue::drop(size_t count, SendReport& report)
{
    if (count == 0)
        return;
    missed_ += count;
    report.dropped += count;
    // loss_began is reported only on the first drop after the receiver last took frames, not on
    // every drop.
    if (!losing_)
        report.loss_began = true;
    losing_ = true;
}

void OutboundQueue::tookFrames(Clock::time_point now)
{
    progress_ = now;
    stalled_ = false;
    losing_ = false;
}

}  // namespace vbus
