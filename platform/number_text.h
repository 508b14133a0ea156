#pragma once
// Whole numbers written as text in device descriptions: "0x" or "0X" followed
// by hexadecimal digits (up to 32 bits, read as a signed 32-bit word), or
// decimal digits with an optional sign within the signed 32-bit range. The
// device loader and ValueDump read parameter numbers with these rules.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct LeadingNumber {
    int32_t value = 0;
    size_t length = 0;  // characters of text that the number takes
};

// The number at the very start of text; reading stops at the first character
// that cannot continue it. Nothing when text does not begin with a number or
// the number lies outside the 32-bit range. "0x" without a hexadecimal digit
// after it is the number 0 followed by "x".
std::optional<LeadingNumber> ReadLeadingNumber(std::string_view text);

// The whole text as one number; blanks, tabs, line feeds and carriage returns
// around it are ignored. Nothing for any other text.
std::optional<int32_t> ReadNumberText(std::string_view text);
