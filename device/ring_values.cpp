/*
 * Formats and parses the semicolon-separated value texts of the debug panel's rings. Numbers go
 * through to_chars and from_chars, which ignore the locale. Parsing splits at every ';', trims
 * blanks from each field and accepts a text only when the field count matches and each field is
 * wholly one number.
 */
#include "device/ring_values.h"

#include "platform/text_trim.h"

#include <charconv>
#include <vector>

namespace {
std::string FormatFixed(double value)
{
    // Wide enough for any finite double in fixed notation with six decimals.
    char buffer[400];
    // Six fixed decimals, e.g. 1.5 becomes "1.500000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    // Always yields at least one field: an empty text gives one empty field and "1;;2" gives three
    // with an empty middle one; only blanks are trimmed, not tabs.
    for (size_t start = 0;;) {
        const size_t end = text.find(';', start);
        fields.push_back(TrimCharacters(text.substr(start, end - start), " "));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

template <typename Number>
bool ParseField(std::string_view field, Number& value)
{
    const char* last = field.data() + field.size();
    const auto [end, error] = std::from_chars(field.data(), last, value);
    // An empty field, trailing characters such as "12x", or a value outside Number's range is
    // rejected.
    return !field.empty() && error == std::errc() && end == last;
}
}  // namespace

std::string FormatCustParamValue(const ParamDesc& param)
{
    return std::to_string(param.nr) + "; " + std::to_string(param.type) + "; " + std::to_string(param.access) + "; " +
           FormatFixed(param.offset) + "; " + FormatFixed(param.scale);
}

bool ParseCustParamValue(std::string_view text, ActualParam& param)
{
    const auto fields = SplitFields(text);
    int nr = 0;
    // Fields are read into a copy, so param changes only when all five parse.
    ActualParam read = param;
    if (fields.size() != 5 || !ParseField(fields[0], nr) || !ParseField(fields[1], read.type) ||
        !ParseField(fields[2], read.access) || !ParseField(fields[3], read.offset) ||
        !ParseField(fields[4], read.scale))
        return false;
    read.nr = nr;
    param = read;
    return true;
}

std::string FormatTableEntryValue(const TableEntryValue& table)
{
    return std::to_string(table.elementCode) + "; " + std::to_string(table.address) + "; " +
           std::to_string(table.size) + "; " + std::to_string(table.flags);
}

std::optional<TableEntryValue> ParseTableEntryValue(std::string_view text)
{
    const auto fields = SplitFields(text);
    TableEntryValue table;
    if (fields.size() != 4 || !ParseField(fields[0], table.elementCode) || !ParseField(fields[1], table.address) ||
        !ParseField(fields[2], table.size) || !ParseField(fields[3], table.flags))
        return std::nullopt;
    return table;
}
