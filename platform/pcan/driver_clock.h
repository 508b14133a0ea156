#pragma once
// The driver clock: CLOCK_MONOTONIC, the same in every process, in the
// time-stamp format (32-bit milliseconds, count of their overflows,
// microseconds within the millisecond).
#include <cstdint>

#include "platform/canframe/can_records.h"

namespace pcan {

uint64_t driverMicros();
CanTimestamp timestampFromMicros(uint64_t micros);
uint64_t microsFromTimestamp(const CanTimestamp& timestamp);
inline CanTimestamp driverNow()
{
    return timestampFromMicros(driverMicros());
}

}  // namespace pcan
