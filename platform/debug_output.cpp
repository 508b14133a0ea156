#include "platform/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex sink_mutex;
std::function<void(const std::string&)> sink;
}  // namespace

void DebugPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);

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
