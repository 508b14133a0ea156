/*
 * Supplies the real clock for the answer wait and the local calendar time. The clock is a
 * steady-clock millisecond tick cut to 32 bits, so it wraps, plus a thread sleep. The calendar
 * time comes from localtime_r.
 */
#include "valuedump/dump_clock.h"

#include <chrono>
#include <thread>

DumpClock SystemDumpClock()
{
    return DumpClock{
        [] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
        },
        [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
    };
}

std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
