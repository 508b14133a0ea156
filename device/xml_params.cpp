// Parameters of a description: the debug parameters offered on the debug
// panel and the parameter lists of the parameter-list panel.
#include "device/ring_values.h"
#include "device/text_values.h"
#include "device/xml_access.h"
#include "device/xml_sections.h"
#include "platform/debug_output.h"

#include <array>
#include <new>
#include <optional>
#include <string_view>

namespace {
// The debug list shows time stamps in hexadecimal; its messages name the bad text.
enum class ParamForm { List, Debug };

constexpr std::array<TextCode, 8> kTypeCodes = {{
    {"UINT_DEZ", DisplayType::UINT_DEZ},
    {"INT_DEZ", DisplayType::INT_DEZ},
    {"POINTER", DisplayType::POINTER},
    {"UINT_HEX", DisplayType::UINT_HEX},
    {"UINT_BIN", DisplayType::UINT_BIN},
    {"CONV_FLOAT", DisplayType::CONV_FLOAT},
    {"FLOAT", DisplayType::FLOAT},
    {"TIMESTAMP", DisplayType::TIMESTAMP},
}};

constexpr std::array<TextCode, 3> kAccessCodes = {{
    {"R", kAccessRead},
    {"W", kAccessWrite},
    {"RW", kAccessRead | kAccessWrite},
}};

// The display type; the type of a parameter without a type element is hexadecimal.
std::optional<int> ReadType(pugi::xml_node element, ParamForm form)
{
    const pugi::xml_node typeElement = element.child("type");
    if (!typeElement)
        return DisplayType::UINT_HEX;
    const std::optional<int> type = xmlGetAttributeCode(
        typeElement, "type", kTypeCodes,
        form == ParamForm::List ? "ADD Custom Parameter: Invalid type\n" : "ADD Custom Parameter: Invalid type (%s)\n");
    if (form == ParamForm::Debug && type == DisplayType::TIMESTAMP)
        return DisplayType::UINT_HEX;
    return type;
}

// The access mask; a parameter without an acl_mask element can be read.
std::optional<int> ReadAccess(pugi::xml_node element, ParamForm form)
{
    const pugi::xml_node maskElement = element.child("acl_mask");
    if (!maskElement)
        return kAccessRead;
    return xmlGetAttributeCode(maskElement, "mask", kAccessCodes,
                               form == ParamForm::List ? "ADD Custom Parameter: Invalid access Mask\n"
                                                       : "ADD Custom Parameter: Invalid access Mask (%s)\n");
}

double ChildDouble(pugi::xml_node element, const char* tag)
{
    return ConvTextToDouble(xmlGetChildText(element, tag)).value_or(0.0);
}

// Reads one param element. Name and comment are kept even when the entry is
// rejected; a rejected entry returns false and keeps param.nr out of range.
bool ReadParam(pugi::xml_node element, ParamForm form, ParamDesc& param)
{
    // The export tool adds value and valueHex to the parameters it saves.
    xmlReportUnknownChildren(element,
                             {"name", "comment", "nr", "type", "acl_mask", "offset", "scale", "value", "valueHex"});
    param.name = CutText(xmlGetChildText(element, "name"), kParamNameMax);
    param.comment = xmlGetReducedComment(element);

    const int32_t nr = xmlConvValueToNumber(xmlGetChildText(element, "nr"));
    if (nr < 0 || nr > kParamNrMax)
        return false;
    const std::optional<int> type = ReadType(element, form);
    if (!type)
        return false;
    const std::optional<int> access = ReadAccess(element, form);
    if (!access)
        return false;
    param.nr = nr;
    param.type = *type;
    param.access = *access;
    param.offset = ChildDouble(element, "offset");
    param.scale = ChildDouble(element, "scale");
    return true;
}

ParamListDesc ReadParamList(pugi::xml_node description)
{
    xmlReportUnknownChildren(description, {"name", "comment", "paramlist"});
    ParamListDesc list;
    list.name = CutText(xmlGetChildText(description, "name"), kListNameMax);
    list.comment = xmlGetReducedComment(description);
    const pugi::xml_node params = description.child("paramlist");
    list.params.reserve(xmlCountChildElements(params));
    // Every child is a slot, whatever its name, so that positions match the
    // file; only a param child can hold a parameter.
    xmlForEachChildElement(params, [&list](pugi::xml_node element) {
        ParamDesc param;
        if (std::string_view(element.name()) == "param")
            ReadParam(element, ParamForm::List, param);
        else
            xmlReportUnknownTag(element);
        list.params.push_back(std::move(param));
    });
    return list;
}
}  // namespace

void xmlProcessDebugParamList(pugi::xml_node list, DescriptionUi& ui)
{
    ui.custParList.assign(1, {"---", kEmptyRingValue});
    xmlForEachChildElement(list, [&ui](pugi::xml_node element) {
        if (std::string_view(element.name()) != "param") {
            xmlReportUnknownTag(element);
            return;
        }
        ParamDesc param;
        if (!ReadParam(element, ParamForm::Debug, param))
            return;
        ui.custParList.push_back({param.name, FormatCustParamValue(param)});
    });
}

void xmlProcessParamlistList(pugi::xml_node list, DeviceModel& model, DescriptionUi& ui)
{
    ui.parList.assign(1, {"---", -1});
    model.paramLists.clear();
    try {
        std::vector<ParamListDesc> lists;
        lists.reserve(xmlCountChildElements(list));
        // One slot per child, whatever its name; only lists with parameters are offered.
        xmlForEachChildElement(list, [&lists, &ui](pugi::xml_node description) {
            lists.push_back(ReadParamList(description));
            if (description.child("paramlist"))
                ui.parList.push_back({lists.back().name, static_cast<int>(lists.size() - 1)});
        });
        model.paramLists = std::move(lists);
    } catch (const std::bad_alloc&) {
        DebugPrintf("Could not allocate memory\n");
        ui.parList.assign(1, {"---", -1});
    }
}
