/*
 * Turns description texts into model values: cuts text at a byte limit without splitting a UTF-8
 * character, converts number texts and collapses white space in comments.
 */
#include "device/text_values.h"

#include "platform/number_text.h"
#include "platform/text_trim.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {
constexpr std::string_view kWhiteSpace = " \t\n\r";

std::string_view Trimmed(std::string_view text)
{
    return TrimCharacters(text, kWhiteSpace);
}

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

bool IsWhiteSpace(char c)
{
    return kWhiteSpace.find(c) != std::string_view::npos;
}

std::string CutText(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // Back off over at most the three continuation bytes of a split character.
    size_t end = maxBytes;
    // E.g. maxBytes 5 with a three-byte character at bytes 4 to 6: text[5] is a continuation byte,
    // end falls to 4 and "abcd" is kept.
    for (int step = 0; step < 3 && end > 0 && IsUtf8Continuation(text[end]); ++step)
        --end;
    if (IsUtf8Continuation(text[end]))
        end = maxBytes;  // not a valid character start anyway: a plain byte cut
    return std::string(text.substr(0, end));
}

int32_t xmlConvValueToNumber(std::string_view text)
{
    return ReadNumberText(text).value_or(NO_NUMBER);
}

std::optional<double> ConvTextToDouble(std::string_view text)
{
    text = Trimmed(text);
    // from_chars takes no leading '+', so one is dropped; "+-1" keeps it and is then rejected.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    double value = 0.0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    // Infinity and NaN texts parse but are refused as not finite.
    if (text.empty() || error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void xmlReduceWhiteSpaceInComment(std::string& text)
{
    size_t out = 0;
    for (char c : text) {
        if (IsWhiteSpace(c)) {
            // Only the first white-space character of a run survives, as a blank, including at the
            // start or end.
            if (out > 0 && text[out - 1] == ' ')
                continue;
            c = ' ';
        }
        text[out++] = c;
    }
    text.resize(out);
}
