/*
 * Parses numbers written as text. Command-line CAN identifiers are read as hexadecimal, parameter
 * numbers go through the platform's leading-number reader, and valueHex texts go through strtoul.
 */
#include "valuedump/number_text.h"

#include "platform/number_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

uint32_t ParseCanIdArgument(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    uint32_t value = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            break;
        }
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        // There is no overflow check, so only the low 32 bits survive. For example, "123456789"
        // gives 0x23456789.
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

uint16_t ParseParamNumber(const std::string& text)
{
    // find_first_not_of gives npos on an all-blank text. min clamps that to size, so substr yields
    // an empty view instead of throwing.
    const size_t start = std::min(text.find_first_not_of(" \t\n\r"), text.size());
    const std::optional<LeadingNumber> number = ReadLeadingNumber(std::string_view(text).substr(start));
    return number ? static_cast<uint16_t>(number->value) : 0;
}

uint32_t ParseValueHex(const std::string& text)
{
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}
