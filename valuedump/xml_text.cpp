/*
 * Decodes XML text and attribute values kept as written, and escapes text and attribute values for
 * writing them back. Both decoders run through Decode, which first normalises line ends and then
 * scans for "&...;". It hands the name between those marks to ExpandReference, which appends the
 * replacement only when the name is one it knows. On a false return the "&" is copied as a plain
 * character, so any unknown reference stays as written.
 */
#include "valuedump/xml_text.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Picks 1 to 4 bytes by the size of `code`; for example 0xE9 is below 0x800 and gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The text of the reference `name` (between "&" and ";"), or false.
bool ExpandReference(std::string_view name, std::string& out)
{
    static constexpr struct {
        std::string_view name;
        char text;
    } kPredefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : kPredefined) {
        if (name == entity.name) {
            out += entity.text;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#') {
        return false;
    }
    // Only a lowercase "x" selects hex, so "#X41" is parsed as the decimal digits "X41" and
    // rejected by the check on `end`.
    const bool hex = name[1] == 'x';
    const std::string digits(name.substr(hex ? 2 : 1));
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // strtoul would accept a leading sign, so signs are refused here, along with trailing
    // non-digits, zero and values above 0x10FFFF; for example "#x41" gives 0x41, appended as 'A'.
    if (*end != '\0' || digits[0] == '-' || digits[0] == '+' || code == 0 || code > 0x10FFFF) {
        return false;
    }
    AppendUtf8(out, static_cast<uint32_t>(code));
    return true;
}

// Expands the references of `raw`; in attribute values each tab and line
// end written as such becomes a blank.
std::string Decode(std::string_view raw, bool attribute)
{
    const std::string text = NormalizeLineEnds(raw);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The search for ";" starts at `i`, and it is skipped for any character that is not "&".
        const std::size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string::npos;
        if (semicolon != std::string::npos &&
            ExpandReference(std::string_view(text).substr(i + 1, semicolon - i - 1), out)) {
            i = semicolon;
        } else if (attribute && (text[i] == '\t' || text[i] == '\n')) {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

bool IsXmlWhiteSpace(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string NormalizeLineEnds(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') {
            out += raw[i];
            continue;
        }
        out += '\n';
        // Skipping the following "\n" makes "\r\n" yield one line end rather than two.
        if (i + 1 < raw.size() && raw[i + 1] == '\n') {
            ++i;
        }
    }
    return out;
}

std::string DecodeXmlText(std::string_view raw)
{
    return Decode(raw, false);
}

std::string DecodeXmlAttribute(std::string_view raw)
{
    return Decode(raw, true);
}

std::string EscapeXmlText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string DoubleQuotedAttributeText(std::string_view raw)
{
    std::string out;
    for (const char c : raw) {
        if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
    }
    return out;
}
