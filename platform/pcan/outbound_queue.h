#pragma once
// The frames one sender has for one receiver that had no room for them.
//
// Frames go straight to the receiver while it has room. When it is full they
// wait here, in order, and every later frame to that receiver waits behind
// them, so the receiver sees the sender's frames in the order they were sent.
// When the receiver takes nothing for kFullReceiverPatience, the waiting frames
// are dropped, and until it takes frames again, frames for it are tried once
// and dropped when it is still full: one receiver that stopped reading costs
// the sender its patience once, not once per frame.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/canframe/bus_frame.h"

namespace vbus {

constexpr auto kFullReceiverPatience = std::chrono::seconds(1);
// Frames that wait for one receiver at most; later ones are dropped.
constexpr size_t kMaxWaitingFrames = 65536;
// Frames handed to the receiver in one go at most.
constexpr size_t kMaxRecordsPerDatagram = 64;

// What became of frames a sender put on the bus.
struct SendReport {
    uint64_t dropped = 0;     // copies of frames dropped for full receivers
    bool loss_began = false;  // a receiver that took every frame so far has started to miss frames
    bool waiting = false;     // frames wait for a full receiver: flush later
    bool refused = false;     // no receiver took or kept the frames, though there was one
    bool gone = false;        // the bus itself is gone (an interface removed)

    void add(const SendReport& other);
};

enum class Delivery { sent, full, gone };

class OutboundQueue {
public:
    using Clock = std::chrono::steady_clock;
    // Hands a unit of frames to the receiver: all of them, or none when it is full.
    using Send = std::function<Delivery(const Frame* frames, size_t count)>;
    // notice: tells the receiver how many frames it missed before the next
    // frames reach it; null when the receiver cannot be told.
    using Notice = Frame (*)(uint64_t missed);

    // unit: frames the receiver takes in one go at most.
    explicit OutboundQueue(Notice notice = nullptr, size_t unit = kMaxRecordsPerDatagram) : notice_(notice), unit_(unit)
    {}

    // Sends frames after those waiting already. Returns how many of them the
    // receiver took or keeps waiting here; a gone receiver sets report.gone.
    size_t offer(const Frame* frames, size_t count, const Send& send, Clock::time_point now, SendReport& report);
    // Sends what waits; drops it when the receiver took nothing for the patience.
    void retry(const Send& send, Clock::time_point now, SendReport& report);
    bool waiting() const { return !frames_.empty(); }
    // Takes back the drop of the last count frames offered: no receiver took
    // them, so the sender was told they were not sent, and no receiver missed them.
    void unsent(size_t count) { missed_ -= std::min<uint64_t>(missed_, count); }

private:
    // Sends the notice of missed frames, if one is due; sent when none is.
    Delivery tellMissed(const Send& send);
    void drop(size_t count, SendReport& report);
    void tookFrames(Clock::time_point now);

    Notice notice_;
    size_t unit_;
    std::deque<Frame> frames_;
    Clock::time_point progress_;  // when the receiver last took frames, or the first frame began to wait
    bool stalled_ = false;        // the receiver let the patience pass: no more waiting for it
    bool losing_ = false;         // frames were dropped since the receiver last took some
    uint64_t missed_ = 0;         // dropped frames the receiver was not told of yet
};

}  // namespace vbus
