/*
 * Bounded receive queue that drops its oldest entries and reports how many went as one overrun
 * status frame ahead of the rest.
 */
#include "platform/pcan/client_queue.h"

#include <algorithm>

#include "platform/canframe/frame_convert.h"
#include "platform/pcan/pcan.h"

namespace pcan {

void ClientQueue::push(const RxEntry& entry)
{
    entries_.push_back(entry);
    while (!entries_.empty() && size() > capacity_) {
        // Only the first drop of a run fixes the overrun's time and net; later drops only count.
        if (lost_ == 0)
            overrun_ = {statusMsg(static_cast<uint8_t>(CAN_ERR_QOVERRUN)), entry.time, entry.net};
        entries_.pop_front();
        ++lost_;
    }
}

bool ClientQueue::pop(RxEntry& entry)
{
    if (lost_ > 0) {
        // Counts above 0xFFFFFFFF are capped. E.g. 70000 lost gives bytes 4..7 = 00 01 11 70.
        const auto reported = static_cast<uint32_t>(std::min<uint64_t>(lost_, UINT32_MAX));
        overrun_.msg.len = 8;
        for (int i = 0; i < 4; ++i)
            overrun_.msg.data[4 + i] = static_cast<uint8_t>(reported >> (24 - 8 * i));
        entry = overrun_;
        lost_ = 0;
        return true;
    }
    if (entries_.empty())
        return false;
    entry = entries_.front();
    entries_.pop_front();
    return true;
}

void ClientQueue::clear()
{
    entries_.clear();
    lost_ = 0;
}

}  // namespace pcan
