/*
 * Reads the monotonic clock in microseconds and converts between microseconds and CanTimestamp.
 */
#include "platform/pcan/driver_clock.h"

#include <time.h>

namespace pcan {

uint64_t driverMicros()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

CanTimestamp timestampFromMicros(uint64_t micros)
{
    // The millisecond count splits into a low 32-bit part and a 16-bit overflow. E.g. 5,000,123 µs
    // gives millis 5000, overflow 0 and micros 123.
    const uint64_t millis = micros / 1000;
    CanTimestamp stamp;
    stamp.millis = static_cast<uint32_t>(millis);
    stamp.millis_overflow = static_cast<uint16_t>(millis >> 32);
    stamp.micros = static_cast<uint16_t>(micros % 1000);
    return stamp;
}

uint64_t microsFromTimestamp(const CanTimestamp& timestamp)
{
    const uint64_t millis = (uint64_t{timestamp.millis_overflow} << 32) | timestamp.millis;
    return millis * 1000 + timestamp.micros;
}

}  // namespace pcan
