/*
 * Converts between log records and text lines of the form (SECONDS.MICROSECONDS) BUS FRAME.
 * formatLogLine writes one record. parseLogLine splits a line at exactly two spaces, checks the
 * time stamp and the frame text, and names the part it rejects. parseLog applies parseLogLine line
 * by line, skips blank lines, strips a CR before each LF, and prefixes any error with the line
 * number, counting from 1.
 */
#include "tools/candump_log.h"

#include <cinttypes>
#include <cstdio>

#include "tools/frame_text.h"

namespace tools {
namespace {

// The fraction must have exactly six digits, so (1.5) is refused rather than guessed at.
constexpr size_t kMicrosDigits = 6;
// At most 12 seconds digits keep seconds * 1000000 plus the fraction within uint64_t, since the
// maximum is about 10^18.
constexpr size_t kMaxSecondsDigits = 12;

bool isDigits(const std::string& text, size_t min, size_t max)
{
    return text.size() >= min && text.size() <= max && text.find_first_not_of("0123456789") == std::string::npos;
}

// "(SECONDS.MICROSECONDS)"
bool parseTime(const std::string& text, uint64_t& micros)
{
    // For "(12.000345)" the dot is at 3, so seconds is "12", the fraction is substr(4, 11 - 3 - 2)
    // = "000345", and micros is 12000345.
    const size_t dot = text.find('.');
    if (text.size() < 4 || text.front() != '(' || text.back() != ')' || dot == std::string::npos)
        return false;
    const std::string seconds = text.substr(1, dot - 1);
    const std::string fraction = text.substr(dot + 1, text.size() - dot - 2);
    if (!isDigits(seconds, 1, kMaxSecondsDigits) || !isDigits(fraction, kMicrosDigits, kMicrosDigits))
        return false;
    micros = std::stoull(seconds) * 1000000 + std::stoull(fraction);
    return true;
}

}  // namespace

std::string formatLogLine(const LogRecord& record)
{
    char time[40];
    // %06 zero-pads the microsecond part, so 12000345 prints as "(12.000345) ".
    std::snprintf(time, sizeof(time), "(%" PRIu64 ".%06" PRIu64 ") ", record.micros / 1000000, record.micros % 1000000);
    return time + record.bus + " " + formatFrameText(record.frame);
}

Result<LogRecord> parseLogLine(const std::string& line)
{
    // There must be exactly two single spaces. A third space, a missing second space or two
    // adjacent spaces all give the usage error.
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || second == first + 1 || line.find(' ', second + 1) != std::string::npos)
        return Error{"expected (SECONDS.MICROSECONDS) BUS ID#DATA"};
    LogRecord record;
    // The messages start from a string, not a literal: g++ 12 at -O3 warns
    // falsely about a literal put in front of a string.
    if (!parseTime(line.substr(0, first), record.micros))
        return Error{std::string("'") + line.substr(0, first) +
                     "' is no time stamp: use (SECONDS.MICROSECONDS), six digits after the point"};
    record.bus = line.substr(first + 1, second - first - 1);
    const std::string frame_text = line.substr(second + 1);
    const auto frame = parseLogFrameText(frame_text);
    if (!frame)
        return Error{std::string("'") + frame_text +
                     "' is no CAN frame: use ID#DATA with 3 or 8 hex digits and up to 8 data bytes, or ID#R"};
    record.frame = *frame;
    return record;
}

Result<std::vector<LogRecord>> parseLog(const std::string& text)
{
    std::vector<LogRecord> records;
    size_t start = 0;
    // line_number also counts skipped lines, so an error points at the real line. A final newline
    // ends the loop without producing an empty line.
    for (int line_number = 1; start < text.size(); ++line_number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Empty lines and lines of only spaces and tabs are skipped.
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        Result<LogRecord> record = parseLogLine(line);
        if (!record)
            return Error{"line " + std::to_string(line_number) + ": " + record.error() + ": " + line};
        records.push_back(std::move(*record));
    }
    return records;
}

}  // namespace tools
