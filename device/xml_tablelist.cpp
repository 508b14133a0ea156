// The memory tables offered on the debug panel.
#include "device/device_records.h"
#include "device/ring_values.h"
#include "device/text_values.h"
#include "device/xml_access.h"
#include "device/xml_sections.h"

#include <array>
#include <optional>
#include <string_view>

namespace {
// A table's address or size: a number, or "@" and the number of the parameter
// that supplies it when the table is read (then flag is set in flags).
bool ReadTableValue(pugi::xml_node table, const char* tag, int flag, int& value, int& flags)
{
    // Example: "@12" stores 12 and sets the flag, while "@" alone or a number past kParamNrMax
    // rejects the table. Plain text only has to convert to a number; it gets no range check.
    const std::string text = xmlGetChildText(table, tag);
    if (!text.empty() && text.front() == '@') {
        const int32_t nr = xmlConvValueToNumber(std::string_view(text).substr(1));
        if (nr < 0 || nr > kParamNrMax)
            return false;
        value = nr;
        flags |= flag;
        return true;
    }
    value = xmlConvValueToNumber(text);
    return value != NO_NUMBER;
}

constexpr std::array<TextCode, 4> kElementCodes = {{
    {"CHAR", kTableElementChar},
    {"SHORT", kTableElementShort},
    {"LONG", kTableElementLong},
    {"FLOAT", kTableElementFloat},
}};

void ProcessTableDesc(pugi::xml_node table, DescriptionUi& ui)
{
    // Unknown children are reported; the table is still read.
    xmlReportUnknownChildren(table, {"name", "address", "size", "tabletype"});
    TableEntryValue entry;
    // The size is read only when the address is valid; both can set flags in the same entry.
    if (!ReadTableValue(table, "address", kTableAddressIsParam, entry.address, entry.flags) ||
        !ReadTableValue(table, "size", kTableSizeIsParam, entry.size, entry.flags))
        return;
    const pugi::xml_node typeElement = table.child("tabletype");
    // A table without a tabletype child is dropped without a message.
    if (!typeElement)
        return;
    const std::optional<int> code =
        xmlGetAttributeCode(typeElement, "type", kElementCodes, "ADD Perset Entry: Invalid type (%s)\n");
    if (!code)
        return;
    entry.elementCode = *code;
    // The name is stored as read, not cut to a maximum.
    ui.custAddrList.push_back({xmlGetChildText(table, "name"), FormatTableEntryValue(entry)});
}
}  // namespace

void xmlProcessTablelist(pugi::xml_node list, DescriptionUi& ui)
{
    // The list restarts with its placeholder entry, so a second tablelist replaces the tables of
    // the first.
    ui.custAddrList.assign(1, {"---", kEmptyRingValue});
    xmlForEachChildElement(list, [&ui](pugi::xml_node element) {
        if (std::string_view(element.name()) == "tabledesc")
            ProcessTableDesc(element, ui);
        else
            xmlReportUnknownTag(element);
    });
}
