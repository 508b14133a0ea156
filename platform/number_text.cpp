/*
 * Reads 32-bit numbers from text. ReadLeadingNumber chooses hexadecimal or decimal from the first
 * characters, ReadDigits converts with from_chars, and ReadNumberText requires that number to fill
 * the trimmed text.
 */
#include "platform/number_text.h"

#include "platform/text_trim.h"

#include <charconv>

namespace {
bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

template <typename Number>
std::optional<LeadingNumber> ReadDigits(std::string_view text, size_t start, int base)
{
    Number value = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, base);
    if (error != std::errc())
        return std::nullopt;
    // from_chars fails when the value overflows Number, so hex is checked against 32 unsigned bits
    // and then cast: "0xFFFFFFFF" gives -1. length counts from the start of text, prefix and sign
    // included.
    return LeadingNumber{static_cast<int32_t>(value), static_cast<size_t>(end - text.data())};
}
}  // namespace

std::optional<LeadingNumber> ReadLeadingNumber(std::string_view text)
{
    // Requiring a hex digit makes "0x" read as 0 of length 1, which ReadNumberText rejects because
    // one character is left over.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && IsHexDigit(text[2]))
        return ReadDigits<uint32_t>(text, 2, 16);
    // from_chars takes a minus sign but no plus sign; a plus sign must be
    // followed by a digit, so that "+-7" is no number.
    const size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    if (start == 1 && (text.size() < 2 || !IsDecimalDigit(text[1])))
        return std::nullopt;
    return ReadDigits<int32_t>(text, start, 10);
}

std::optional<int32_t> ReadNumberText(std::string_view text)
{
    text = TrimCharacters(text, " \t\n\r");
    const std::optional<LeadingNumber> number = ReadLeadingNumber(text);
    if (!number || number->length != text.size())
        return std::nullopt;
    return number->value;
}
