#pragma once
// Millisecond tick and sleep used by the answer wait; tests pass a fake clock.
#include <cstdint>
#include <ctime>
#include <functional>

struct DumpClock {
    std::function<uint32_t()> tick_ms;  // monotonic, wraps after 2^32 ms
    std::function<void(uint32_t)> sleep_ms;
};

DumpClock SystemDumpClock();

// The calendar time of the local time zone now.
std::tm LocalTimeNow();
