#pragma once
// A client's receive queue. When full, the oldest frames make room. The loss
// is kept apart from the frames as a pending overrun, which the next read
// delivers first, whatever arrived since: a status frame with the
// queue-overrun bit in data byte 3 and the number of frames lost in data
// bytes 4..7 (big-endian, at most 0xFFFFFFFF). A pending overrun takes one
// place of the capacity, as the status frame would.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/canframe/can_records.h"

namespace pcan {

constexpr size_t kClientQueueCapacity = 65536;

struct RxEntry {
    CanMsg msg;
    CanTimestamp time;
    uint8_t net = 0;
};

class ClientQueue {
public:
    explicit ClientQueue(size_t capacity = kClientQueueCapacity) : capacity_(capacity) {}
    void push(const RxEntry& entry);
    bool pop(RxEntry& entry);
    void clear();
    size_t size() const { return entries_.size() + (lost_ > 0 ? 1 : 0); }

private:
    size_t capacity_;
    std::deque<RxEntry> entries_;
    uint64_t lost_ = 0;  // frames dropped since the last overrun was delivered
    RxEntry overrun_;    // time and net of the first of those drops
};

}  // namespace pcan
