#pragma once
// A client's receive queue. When full, the oldest frames make room, and the
// client is told once per overflow (until its next read) by a status frame
// with the queue-overrun bit.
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
    size_t size() const { return entries_.size(); }

private:
    void append(const RxEntry& entry);

    size_t capacity_;
    std::deque<RxEntry> entries_;
    bool overrun_reported_ = false;
};

}  // namespace pcan
