// The error texts of the error log and the labels of its category boxes.
#include "device/text_values.h"
#include "device/xml_access.h"
#include "device/xml_sections.h"
#include "platform/debug_output.h"

#include <array>
#include <optional>
#include <string_view>

namespace {
// A code is the error number with the level and category bits added, 16 bits
// in all. A description may write the number alone or the whole code.
constexpr int32_t kMaxErrorNumber = 0xFFFF;

constexpr std::array<TextCode, 4> kLevelBits = {{
    {"debug", 0x0000},
    {"info", 0x4000},
    {"warning", 0x8000},
    {"error", 0xC000},
}};

constexpr const char* kInvalidAttribute = "Invalid Attribute (%s)\n";

// Category "n" is n from 0 to 5; its bit in a code is 0x100 << n.
constexpr std::array<TextCode, kEventCategories> kCategories = {{
    {"0", 0},
    {"1", 1},
    {"2", 2},
    {"3", 3},
    {"4", 4},
    {"5", 5},
}};

std::optional<int> CategoryIndex(pugi::xml_node element)
{
    return xmlGetAttributeCode(element, "category", kCategories, kInvalidAttribute);
}

void ProcessErrorDesc(pugi::xml_node description, DescriptionUi& ui)
{
    xmlReportUnknownChildren(description, {"name", "errorid", "errorstring"});
    const pugi::xml_node idElement = description.child("errorid");
    if (!idElement) {
        DebugPrintf("Errorlist: Error ID is missing!\n");
        return;
    }
    const std::string idText = xmlGetElementValue(idElement);
    const int32_t number = xmlConvValueToNumber(idText);
    if (number == NO_NUMBER)
        return;
    if (number < 0 || number > kMaxErrorNumber) {
        DebugPrintf("Errorlist: Invalid Error ID (%s)\n", idText.c_str());
        return;
    }
    const std::optional<int> level = xmlGetAttributeCode(idElement, "level", kLevelBits, kInvalidAttribute);
    if (!level)
        return;
    const std::optional<int> category = CategoryIndex(idElement);
    if (!category)
        return;
    const int code = number | *level | (0x100 << *category);
    ui.errMsg.push_back({xmlGetChildText(description, "errorstring"), code});
}

void ProcessCatDesc(pugi::xml_node description, DescriptionUi& ui)
{
    const std::optional<int> category = CategoryIndex(description);
    if (!category)
        return;
    ui.evCatLabels[*category] = xmlGetElementValue(description);
}
}  // namespace

void xmlProcessErrorlist(pugi::xml_node list, DescriptionUi& ui)
{
    ui.errMsg.clear();
    xmlForEachChildElement(list, [&ui](pugi::xml_node element) {
        const std::string_view name = element.name();
        if (name == "errordesc")
            ProcessErrorDesc(element, ui);
        else if (name == "catdesc")
            ProcessCatDesc(element, ui);
        else
            xmlReportUnknownTag(element);
    });
}
