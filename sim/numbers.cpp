/*
 * Parses numbers strictly with std::from_chars, which must consume the whole text. parseInteger
 * handles an optional minus sign and a 0x prefix and limits the magnitude to 32 bits, so its
 * results lie between -0xFFFFFFFF and 0xFFFFFFFF. parseUnsigned and parseHex narrow that range
 * further.
 */
#include "sim/numbers.h"

#include <charconv>

namespace sim {
namespace {

std::optional<uint64_t> parseDigits(std::string_view text, int base)
{
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    // For an unsigned result from_chars accepts no sign, so "--5" or "-+5" fail here.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

bool hasHexPrefix(std::string_view text)
{
    // At least one digit must follow the prefix; a bare "0x" is parsed as plain digits and fails.
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

std::optional<int64_t> parseInteger(std::string_view text)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    const auto magnitude = hasHexPrefix(text) ? parseDigits(text.substr(2), 16) : parseDigits(text, 10);
    if (!magnitude || *magnitude > 0xFFFFFFFFull)
        return std::nullopt;
    const auto value = static_cast<int64_t>(*magnitude);
    // The magnitude fits in 32 bits, so negating it cannot overflow int64_t.
    return negative ? -value : value;
}

std::optional<uint32_t> parseUnsigned(std::string_view text, uint32_t max)
{
    const auto value = parseInteger(text);
    if (!value || *value < 0 || *value > max)
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}

std::optional<uint32_t> parseHex(std::string_view text)
{
    if (hasHexPrefix(text))
        text.remove_prefix(2);
    const auto value = parseDigits(text, 16);
    if (!value || *value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}

}  // namespace sim
