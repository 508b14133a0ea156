/*
 * Converts the stored integer, double or text to each of the three forms: numbers by cast with
 * clamping, text through ReadInt or ReadDouble. Both readers skip leading spaces and tabs and
 * parse with std::from_chars, so the result does not depend on the locale and characters after the
 * number are ignored.
 */
#include "platform/ui/ui_value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Reads a whole number in decimal or, with a 0x prefix, hexadecimal; a
// floating-point text is truncated. Locale-independent.
int64_t ReadInt(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    bool negative = false;
    if (begin < end && (*begin == '-' || *begin == '+'))
        negative = *begin++ == '-';
    int base = 10;
    // The prefix needs at least one digit after it: "0x1F" reads 31, while "0x" alone is parsed as
    // decimal 0 and stops at the x.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    uint64_t magnitude = 0;
    // Parsing stops at the first character that is no digit, so "12abc" reads 12; a text with no
    // leading digit reads 0.
    const auto [next, error] = std::from_chars(begin, end, magnitude, base);
    if (error != std::errc{})
        return 0;
    // A decimal point or exponent marks a floating-point text: " -3.7" parses magnitude 3, stops
    // at '.', reparses 3.7 from after the sign and returns -3.
    if (base == 10 && next < end && (*next == '.' || *next == 'e' || *next == 'E')) {
        double number = 0;
        if (std::from_chars(begin, end, number).ec == std::errc{})
            return static_cast<int64_t>(negative ? -number : number);
    }
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

double ReadDouble(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    double number = 0;
    // When no number starts the text, the integer reading of the whole text decides; an empty text
    // gives 0.
    if (std::from_chars(begin, end, number).ec != std::errc{})
        return static_cast<double>(ReadInt(text));
    return number;
}

}  // namespace

int64_t UiValue::asInt() const
{
    switch (value_.index()) {
    case 0: return std::get<0>(value_);
    case 1: {
        const double number = std::get<1>(value_);
        if (std::isnan(number))
            return 0;
        // The bounds lie just inside the int64_t range of about ±9.22e18, so the cast below stays
        // defined; 1e19 gives the maximum.
        if (number >= 9.2e18)
            return std::numeric_limits<int64_t>::max();
        if (number <= -9.2e18)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(number);
    }
    default: return ReadInt(std::get<2>(value_));
    }
}

double UiValue::asDouble() const
{
    switch (value_.index()) {
    case 0: return static_cast<double>(std::get<0>(value_));
    case 1: return std::get<1>(value_);
    default: return ReadDouble(std::get<2>(value_));
    }
}

std::string UiValue::asText() const
{
    char buffer[64];
    switch (value_.index()) {
    case 0: {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<0>(value_));
        return std::string(buffer, result.ptr);
    }
    case 1: {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<1>(value_));
        return std::string(buffer, result.ptr);
    }
    default: return std::get<2>(value_);
    }
}
