#pragma once
// Conversions of the texts of a device description into numbers, and the
// text limits of the model.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int32_t NO_NUMBER = static_cast<int32_t>(0x80000000u);

// Returns text cut to at most maxBytes bytes, never inside a UTF-8 character.
std::string CutText(std::string_view text, size_t maxBytes);

// "0x" followed by hexadecimal digits (up to 32 bits) gives that value, else
// a decimal integer in the 32-bit range; anything else gives NO_NUMBER.
// Surrounding white space is ignored.
int32_t xmlConvValueToNumber(std::string_view text);

// A finite decimal floating-point number, read the same in every locale.
std::optional<double> ConvTextToDouble(std::string_view text);

// In place: tab, line feed and carriage return become blanks and every run of
// blanks becomes a single blank.
void xmlReduceWhiteSpaceInComment(std::string& text);
