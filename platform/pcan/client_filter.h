#pragma once
// Which data frames a client receives: the identifier ranges it registered.
// With the exact filter a frame passes when its identifier lies in one of the
// ranges. Without it the filter works like a controller's acceptance window:
// a frame passes when its identifier lies between the lowest registered
// identifier and the highest, so more than the ranges may pass. A client with
// no range receives no data frames. Standard and extended identifiers are
// separate: a range covers the kind its first record names.
#include <cstdint>
#include <vector>

#include "platform/canframe/can_records.h"

namespace pcan {

class ClientFilter {
public:
    void addRange(const CanMsg& first, const CanMsg& last);
    void openAll() { open_all_ = true; }
    void clear();
    void setExact(bool exact) { exact_ = exact; }
    bool passes(const CanMsg& msg) const;

private:
    struct Range {
        uint32_t first;
        uint32_t last;
        bool extended;
    };
    std::vector<Range> ranges_;
    bool open_all_ = false;
    bool exact_ = false;
};

}  // namespace pcan
