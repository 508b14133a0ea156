/*
 * Converts UiValues to the kind a data type holds, renders them as the text a numeric control or
 * table cell shows, and reads typed text back into values. FormatNumber and ParseNumber both take
 * a NumberStyle and end in CoerceToType, so a parsed value already has the wrapping or rounding of
 * its type. Floating output always uses a decimal point whatever the process locale, and parsing
 * goes through from_chars, which ignores the locale.
 */
#include "platform/ui/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

bool IsFloating(DataType type)
{
    return type == DataType::float32 || type == DataType::float64;
}

UiValue CoerceToType(const UiValue& value, DataType type)
{
    switch (type) {
    // Integers wrap through 32 bits: asInt 4294967295 becomes bits 0xFFFFFFFF and then -1.
    case DataType::integer: return static_cast<int32_t>(static_cast<uint32_t>(value.asInt()));
    case DataType::unsigned_integer: return static_cast<uint32_t>(value.asInt());
    // The value is rounded to single precision and widened back, e.g. 0.1 becomes
    // 0.100000001490116...
    case DataType::float32: return static_cast<double>(static_cast<float>(value.asDouble()));
    case DataType::float64: return value.asDouble();
    case DataType::text: return value.asText();
    }
    return value;
}

std::string FormatNumber(const UiValue& value, const NumberStyle& style)
{
    char buffer[80];
    if (style.type == DataType::text)
        return value.asText();
    if (IsFloating(style.type)) {
        const double number = CoerceToType(value, style.type).asDouble();
        // Precision is clamped to 0..15, the range SetTableCellAttribute also accepts.
        const int precision = style.precision < 0 ? 0 : (style.precision > 15 ? 15 : style.precision);
        if (style.format == NumberFormat::scientific)
            std::snprintf(buffer, sizeof buffer, "%.*e", precision, number);
        else
            std::snprintf(buffer, sizeof buffer, "%.*f", precision, number);
        // The window system may set the process locale from the environment;
        // a panel always shows a decimal point.
        for (char* c = buffer; *c; ++c)
            if (*c == ',')
                *c = '.';
        return buffer;
    }
    // Integer types are formatted from their low 32 bits: hexadecimal is uppercase without a
    // prefix, binary has no leading zeros, so -1 shows as FFFFFFFF or 32 ones.
    const uint32_t bits = static_cast<uint32_t>(value.asInt());
    switch (style.format) {
    case NumberFormat::hexadecimal: std::snprintf(buffer, sizeof buffer, "%X", bits); return buffer;
    case NumberFormat::binary: {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, bits, 2);
        return std::string(buffer, result.ptr);
    }
    // Decimal, and also fixed or scientific when the type is an integer, print the bits signed or
    // unsigned by type.
    default:
        if (style.type == DataType::unsigned_integer)
            return std::to_string(bits);
        return std::to_string(static_cast<int32_t>(bits));
    }
}

std::optional<UiValue> ParseNumber(const std::string& text, const NumberStyle& style)
{
    // Only spaces and tabs are trimmed; empty or all-blank text is no number.
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    std::string trimmed = text.substr(first, last - first + 1);
    if (style.type == DataType::text)
        return UiValue(trimmed);
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    if (IsFloating(style.type)) {
        // from_chars takes no leading '+', so it is skipped; trailing text, inf and nan are
        // refused.
        if (*begin == '+')
            ++begin;
        double number = 0;
        const auto result = std::from_chars(begin, end, number);
        if (result.ec != std::errc{} || result.ptr != end || !std::isfinite(number))
            return std::nullopt;
        return CoerceToType(number, style.type);
    }
    bool negative = false;
    if (*begin == '-' || *begin == '+')
        negative = *begin++ == '-';
    int base = 10;
    if (style.format == NumberFormat::hexadecimal) {
        base = 16;
        // The prefix is skipped only when a digit follows, so "0x1F" gives 31 while a bare "0x"
        // fails as trailing text.
        if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X'))
            begin += 2;
    } else if (style.format == NumberFormat::binary) {
        base = 2;
    }
    uint64_t magnitude = 0;
    const auto result = std::from_chars(begin, end, magnitude, base);
    // begin == end catches a lone sign such as "-".
    if (result.ec != std::errc{} || result.ptr != end || begin == end)
        return std::nullopt;
    const int64_t number = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (style.type == DataType::unsigned_integer && (negative || magnitude > UINT32_MAX))
        return std::nullopt;
    // Decimal input for integer must fit in 32-bit signed range; hexadecimal and binary may use
    // all 32 bits, so FFFFFFFF is accepted and wraps to -1.
    if (style.type == DataType::integer && base == 10 && (number < INT32_MIN || number > INT32_MAX))
        return std::nullopt;
    if (base != 10 && magnitude > UINT32_MAX)
        return std::nullopt;
    return CoerceToType(number, style.type);
}
