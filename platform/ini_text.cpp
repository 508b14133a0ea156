/*
 * Converts between INI value texts and program values. IniEscape and IniUnescape map quotes,
 * backslashes and control bytes to backslash escapes and back. IniSplitValue cuts escaped text
 * into lines using TokenLength, so no line ends inside a token. Both number readers share
 * ParseNumber, which reads into an unsigned long long magnitude and range-checks it for the target
 * type. Names are trimmed of blanks and tabs and compared with an ASCII-only case fold, so bytes
 * of 0x80 and above must match exactly.
 */
#include "platform/ini_text.h"

#include "platform/text_trim.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = FoldCase(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bytes that belong together at position `at` of an escaped text: a whole
// escape sequence, a whole UTF-8 character, or a single byte.
size_t TokenLength(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t wanted = 1;
    // A backslash takes 4 bytes before 'x' (as in \x1f) and 2 before anything else, clamped to the
    // bytes left; a backslash at the very end stands alone.
    if (lead == '\\' && at + 1 < text.size())
        wanted = text[at + 1] == 'x' ? 4 : 2;
    else if (lead >= 0xF0 && lead <= 0xF7)
        wanted = 4;
    else if (lead >= 0xE0)
        wanted = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC0)
        wanted = 2;
    if (lead != '\\') {
        // Only real continuation bytes extend a UTF-8 character.
        size_t length = 1;
        // Example: 0xE2 0x82 followed by 'A' gives 2, so a truncated character never swallows the
        // next byte; leads 0xF8..0xFF and stray continuation bytes give 1.
        while (length < wanted && at + length < text.size() &&
               (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
            ++length;
        return length;
    }
    return std::min(wanted, text.size() - at);
}

// Decimal is what the program writes; a "0x" prefix reads hexadecimal, the
// way identifiers and bit-timing codes are usually put into the file by hand.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text)
{
    text = IniTrim(text);
    const bool negative = std::is_signed_v<Number> && text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    // The prefix comes after the sign, so "-0x10" reads as -16. An unsigned type keeps the '-',
    // and from_chars then rejects it.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    // The magnitude's type takes no sign, so "--1" or "0x-1" stay unreadable.
    unsigned long long magnitude = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude, base);
    // Empty text (such as "0x" alone), a magnitude too large for unsigned long long, or any
    // trailing character makes the text unreadable.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    if (!negative)
        return std::in_range<Number>(magnitude) ? std::optional<Number>(static_cast<Number>(magnitude)) : std::nullopt;
    // Magnitudes up to 2^63 pass, because that is the size of LLONG_MIN. Building the value as
    // -(m-1)-1 never overflows: m = 2^63 gives exactly LLONG_MIN. For int, "-2147483648" passes
    // in_range and "-2147483649" does not.
    if (magnitude > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1)
        return std::nullopt;
    const long long value = magnitude == 0 ? 0 : -static_cast<long long>(magnitude - 1) - 1;
    return std::in_range<Number>(value) ? std::optional<Number>(static_cast<Number>(value)) : std::nullopt;
}

}  // namespace

std::string IniEscape(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': escaped += "\\\""; break;
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        default:
            // DEL and control bytes without a named escape become lowercase \xhh. hex holds those
            // four characters plus the NUL that snprintf writes.
            if (byte < 0x20 || byte == 0x7F) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                escaped += hex;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

std::string IniUnescape(std::string_view escaped)
{
    std::string text;
    text.reserve(escaped.size());
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\' || i + 1 == escaped.size()) {
            text += escaped[i];
            continue;
        }
        const char code = escaped[i + 1];
        switch (code) {
        case '"':
            text += '"';
            ++i;
            break;
        case '\\':
            text += '\\';
            ++i;
            break;
        case 't':
            text += '\t';
            ++i;
            break;
        case 'n':
            text += '\n';
            ++i;
            break;
        case 'r':
            text += '\r';
            ++i;
            break;
        case 'x': {
            const int high = i + 2 < escaped.size() ? HexDigit(escaped[i + 2]) : -1;
            const int low = i + 3 < escaped.size() ? HexDigit(escaped[i + 3]) : -1;
            // Without two hex digits only the backslash is added here; the loop then copies 'x'
            // and the rest as plain text, so "\xg" comes back as written.
            if (high < 0 || low < 0) {
                text += '\\';
                break;
            }
            text += static_cast<char>(high * 16 + low);
            i += 3;
            break;
        }
        // An unknown escape keeps its backslash; i is not advanced, so the next byte is copied on
        // the following pass.
        default: text += '\\';
        }
    }
    return text;
}

std::vector<std::string> IniSplitValue(std::string_view escaped)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // Empty input gives no pieces. Each piece takes whole tokens while its length stays within
    // kIniMaxValueLine: for an escape \x1f starting at byte 78, 78 + 4 exceeds 80, so the piece
    // ends at 78 and the escape opens the next one.
    while (start < escaped.size()) {
        size_t end = start;
        while (end < escaped.size()) {
            const size_t length = TokenLength(escaped, end);
            if (end + length - start > kIniMaxValueLine)
                break;
            end += length;
        }
        pieces.emplace_back(escaped.substr(start, end - start));
        start = end;
    }
    return pieces;
}

std::optional<int> IniParseInt(std::string_view text)
{
    return ParseNumber<int>(text);
}

std::optional<unsigned> IniParseUInt(std::string_view text)
{
    return ParseNumber<unsigned>(text);
}

std::optional<bool> IniParseBool(std::string_view text)
{
    text = IniTrim(text);
    if (IniNameEquals(text, "True"))
        return true;
    if (IniNameEquals(text, "False"))
        return false;
    return std::nullopt;
}

std::string_view IniTrim(std::string_view text)
{
    return TrimCharacters(text, " \t");
}

bool IniNameEquals(std::string_view a, std::string_view b)
{
    a = IniTrim(a);
    b = IniTrim(b);
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

// Bytes are compared unsigned after folding, so non-ASCII names sort after ASCII ones. A name that
// is a prefix of another sorts first, as "Can" before "Can1".
bool IniNameLess(std::string_view a, std::string_view b)
{
    a = IniTrim(a);
    b = IniTrim(b);
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
    });
}
