#include "valuedump/value_conversion.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

bool StartsWithHexPrefix(std::string_view text)
{
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// A number too large or too small for a double: which one it is shows in the
// sign of its exponent, or without one, in a non-zero digit before the point.
double OutOfRangeValue(std::string_view number, bool hex)
{
    const std::size_t mark = number.find_first_of(hex ? "pP" : "eE");
    const bool tiny = mark != std::string_view::npos ? mark + 1 < number.size() && number[mark + 1] == '-'
                                                     : number.find_first_of("123456789abcdefABCDEF") > number.find('.');
    return tiny ? 0.0 : std::numeric_limits<double>::infinity();
}

// Reads a number the way strtod does in the "C" locale, whatever locale the
// process runs in: leading white space, a sign, decimal or "0x" hexadecimal
// digits, "inf" and "nan"; reading stops at the first unfit character, and a
// text without a number gives 0.
double ReadNumber(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        text.remove_prefix(1);
    }
    const bool hex = StartsWithHexPrefix(text);
    if (hex) {
        text.remove_prefix(2);
    }
    if (!text.empty() && text[0] == '-') {
        return 0.0;  // a second sign: no number
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              hex ? std::chars_format::hex : std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        value = OutOfRangeValue(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())), hex);
    } else if (error != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

double NumberOr(const std::string& text, double fallback)
{
    return text.empty() ? fallback : ReadNumber(text);
}

// Truncates toward zero; values beyond the 64-bit range saturate and NaN
// gives 0, so an absurd scale cannot make the conversion undefined.
int64_t TruncateToInt64(double value)
{
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kLimit) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value < -kLimit) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(value);
}

std::string DecimalText(double value)
{
    const auto low_bits = static_cast<uint32_t>(static_cast<uint64_t>(TruncateToInt64(value)));
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(low_bits));
    return text;
}

std::string BinaryText(uint32_t raw)
{
    std::string digits;
    for (int bit = 31; bit >= 0; --bit) {
        if (bit < 16 || !digits.empty() || ((raw >> bit) & 1u) != 0) {
            digits += ((raw >> bit) & 1u) != 0 ? '1' : '0';
        }
    }
    return "0b" + digits;
}

// Rounds to single precision; beyond its range the result is an infinity
// instead of an undefined conversion.
std::string SingleText(double value)
{
    float single = std::numeric_limits<float>::infinity();
    if (std::isnan(value) || std::fabs(value) <= std::numeric_limits<float>::max()) {
        single = static_cast<float>(value);
    } else if (value < 0) {
        single = -single;
    }
    // Six significant digits as "%g" writes them, with a decimal point in
    // every locale.
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, static_cast<double>(single), std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

}  // namespace

std::string HexValueText(uint32_t raw)
{
    char text[12];
    std::snprintf(text, sizeof text, "0x%08X", raw);
    return text;
}

std::string ConvertDumpValue(const DumpParam& param)
{
    const uint32_t raw = param.value;
    const double scale = NumberOr(param.scale, 1.0);
    const double offset = NumberOr(param.offset, 0.0);

    if (param.type == "INT_DEZ" || param.type == "UINT_DEZ") {
        return DecimalText(raw * scale + offset);
    }
    if (param.type == "UINT_BIN") {
        return BinaryText(raw);
    }
    if (param.type == "FLOAT") {
        float bits_as_float;
        std::memcpy(&bits_as_float, &raw, sizeof bits_as_float);
        return SingleText(bits_as_float * scale + offset);
    }
    if (param.type == "CONV_FLOAT") {
        return SingleText(raw * scale + offset);
    }
    return HexValueText(raw);  // "UINT_HEX", "POINTER" and unknown types
}

std::string DumpValueText(const DumpParam& param)
{
    if (param.status == "OK") {
        return ConvertDumpValue(param);
    }
    return param.status.empty() ? "error" : param.status;
}
