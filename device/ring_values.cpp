#include "device/ring_values.h"

#include <charconv>
#include <vector>

namespace {
std::string FormatFixed(double value)
{
    // Wide enough for any finite double in fixed notation with six decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t end = text.find(';', start);
        fields.push_back(Trimmed(text.substr(start, end - start)));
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
    return !field.empty() && error == std::errc() && end == last;
}
}  // namespace

std::string FormatCustParamValue(const CustParamValue& param)
{
    return std::to_string(param.nr) + "; " + std::to_string(param.type) + "; " +
           std::to_string(param.access) + "; " + FormatFixed(param.offset) + "; " +
           FormatFixed(param.scale);
}

std::optional<CustParamValue> ParseCustParamValue(std::string_view text)
{
    const auto fields = SplitFields(text);
    CustParamValue param;
    if (fields.size() != 5 || !ParseField(fields[0], param.nr) || !ParseField(fields[1], param.type) ||
        !ParseField(fields[2], param.access) || !ParseField(fields[3], param.offset) ||
        !ParseField(fields[4], param.scale))
        return std::nullopt;
    return param;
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
    if (fields.size() != 4 || !ParseField(fields[0], table.elementCode) ||
        !ParseField(fields[1], table.address) || !ParseField(fields[2], table.size) ||
        !ParseField(fields[3], table.flags))
        return std::nullopt;
    return table;
}
