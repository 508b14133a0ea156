#pragma once
// Strict number parsing for command-line values and description texts: the
// whole text must be a number, so "12abc" or "" never pass as 12 or 0.
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

// "0x1F" (hexadecimal) or "31" (decimal), with an optional leading "-".
std::optional<int64_t> parseInteger(std::string_view text);

// As parseInteger, limited to 0..max.
std::optional<uint32_t> parseUnsigned(std::string_view text, uint32_t max = 0xFFFFFFFFu);

// Hexadecimal digits with or without a "0x" prefix ("1f", "0x0000001F").
std::optional<uint32_t> parseHex(std::string_view text);

}  // namespace sim
