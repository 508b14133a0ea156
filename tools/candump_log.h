#pragma once
// Frames with their time and bus in the log format of candump -l, which
// canplayer and log2asc read:
//     (1700000000.123456) demo 101#8400000200000001
// SECONDS.MICROSECONDS since the epoch (six digits after the point), the bus
// or interface name, and the frame as formatFrameText writes it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canframe/bus_frame.h"
#include "platform/result.h"

namespace tools {

struct LogRecord {
    uint64_t micros = 0;  // since the epoch
    std::string bus;
    vbus::Frame frame;
};

std::string formatLogLine(const LogRecord& record);
// One line without its line feed; the error says what is wrong with it.
Result<LogRecord> parseLogLine(const std::string& line);
// Every line of a log; blank lines are skipped. The error names the first bad
// line by its number and shows it.
Result<std::vector<LogRecord>> parseLog(const std::string& text);

}  // namespace tools
