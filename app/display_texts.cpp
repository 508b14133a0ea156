/*
 * Formats the acquisition status line: elapsed milliseconds as hh:mm:ss.mmm, with hours not
 * wrapped at 24, and the file size in one of five forms.
 */
#include "app/display_texts.h"

#include <cstdio>

std::string DaqSizeText(int64_t bytes)
{
    char text[48];
    const double kb = static_cast<double>(bytes) / 1024;
    const double mb = kb / 1024;
    // For example 1,572,864 bytes passes the 1,048,576 test but not 104,857,600, so mb is 1.5 and
    // the text is "1.50 MB".
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%lld Bytes", static_cast<long long>(bytes));
    else if (bytes < 102400)
        std::snprintf(text, sizeof text, "%.2f kB", kb);
    else if (bytes < 1048576)
        std::snprintf(text, sizeof text, "%lld kB", static_cast<long long>(bytes / 1024));
    else if (bytes < 104857600)
        std::snprintf(text, sizeof text, "%.2f MB", mb);
    else
        std::snprintf(text, sizeof text, "%lld MB", static_cast<long long>(bytes / 1024 / 1024));
    return text;
}

std::string DaqStatusText(uint32_t elapsedMs, int64_t bytes)
{
    char text[96];
    // 3,725,042 ms gives 01:02:05.042.
    std::snprintf(text, sizeof text, "DAQ-time: %02u:%02u:%02u.%03u   DAQ-file size: %s", elapsedMs / 3600000,
                  elapsedMs / 60000 % 60, elapsedMs / 1000 % 60, elapsedMs % 1000, DaqSizeText(bytes).c_str());
    return text;
}
