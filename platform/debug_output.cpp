/*
 * Formats debug text and hands it to the installed sink or, with none, to standard error, with one
 * mutex guarding both the sink and every call through it.
 */
#include "platform/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/format_text.h"

std::atomic<int> iDebugLevel{0};

namespace {
std::mutex sink_mutex;
std::function<void(const std::string&)> sink;
}  // namespace

void DebugPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);

    // The lock is held while the sink runs, so texts from several threads do not interleave and
    // the sink cannot be replaced during a call; a sink that calls DebugPrintf itself would
    // deadlock on this non-recursive mutex.
    std::lock_guard lock(sink_mutex);
    if (sink)
        sink(text);
    else
        std::fputs(text.c_str(), stderr);
}

void SetDebugOutputSink(std::function<void(const std::string&)> new_sink)
{
    std::lock_guard lock(sink_mutex);
    sink = std::move(new_sink);
}
