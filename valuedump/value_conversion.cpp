#include "valuedump/value_conversion.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

double NumberOr(const std::string& text, double fallback)
{
    return text.empty() ? fallback : std::strtod(text.c_str(), nullptr);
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
    char text[32];
    std::snprintf(text, sizeof text, "%0.6g", static_cast<double>(single));
    return text;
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
