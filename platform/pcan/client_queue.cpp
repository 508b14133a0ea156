#include "platform/pcan/client_queue.h"

#include "platform/canframe/frame_convert.h"
#include "platform/pcan/pcan.h"

namespace pcan {

void ClientQueue::append(const RxEntry& entry)
{
    if (entries_.size() >= capacity_)
        entries_.pop_front();
    entries_.push_back(entry);
}

void ClientQueue::push(const RxEntry& entry)
{
    const bool overflows = entries_.size() >= capacity_;
    append(entry);
    if (overflows && !overrun_reported_) {
        append({statusMsg(static_cast<uint8_t>(CAN_ERR_QOVERRUN)), entry.time, entry.net});
        overrun_reported_ = true;
    }
}

bool ClientQueue::pop(RxEntry& entry)
{
    overrun_reported_ = false;
    if (entries_.empty())
        return false;
    entry = entries_.front();
    entries_.pop_front();
    return true;
}

void ClientQueue::clear()
{
    entries_.clear();
    overrun_reported_ = false;
}

}  // namespace pcan
