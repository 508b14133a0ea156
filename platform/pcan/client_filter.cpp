/*
 * Tests data frames against the registered identifier ranges; status frames and an opened filter
 * pass without a test.
 */
#include "platform/pcan/client_filter.h"

#include <algorithm>

#include "platform/pcan/pcan.h"

namespace pcan {

void ClientFilter::addRange(const CanMsg& first, const CanMsg& last)
{
    ranges_.push_back({first.id, last.id, (first.msgtype & CAN_MSGTYPE_EXTENDED) != 0});
}

void ClientFilter::clear()
{
    ranges_.clear();
    open_all_ = false;
}

bool ClientFilter::passes(const CanMsg& msg) const
{
    if (msg.msgtype == CAN_MSGTYPE_STATUS || open_all_)
        return true;
    const bool extended = msg.msgtype & CAN_MSGTYPE_EXTENDED;
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (const Range& r : ranges_) {
        if (r.extended != extended)
            continue;
        if (msg.id >= r.first && msg.id <= r.last)
            return true;
        lowest = std::min(lowest, r.first);
        highest = std::max(highest, r.last);
    }
    // Without exact, the window spans the ranges of the frame's kind: with 0x100-0x10F and
    // 0x200-0x20F, 0x180 passes. With no range of that kind, lowest stays above highest, so
    // nothing passes.
    return !exact_ && msg.id >= lowest && msg.id <= highest;
}

}  // namespace pcan
