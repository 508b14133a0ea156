// Parameters of a description: the debug parameters offered on the debug
// panel and the parameter lists of the parameter-list panel.
#include "device/device_model.h"
#include "device/ring_values.h"
#include "device/text_values.h"
#include "device/xml_access.h"
#include "device/xml_sections.h"
#include "platform/debug_output.h"

#include <array>
#include <new>
#include <string_view>

namespace {
// The debug list shows time stamps in hexadecimal; messages name the bad text.
enum class ParamForm { List, Debug };

struct TypeName {
    std::string_view text;
    int listCode;
    int debugCode;
};

constexpr std::array<TypeName, 8> kTypeNames = {{
    {"UINT_DEZ", DisplayType::UINT_DEZ, DisplayType::UINT_DEZ},
    {"INT_DEZ", DisplayType::INT_DEZ, DisplayType::INT_DEZ},
    {"POINTER", DisplayType::POINTER, DisplayType::POINTER},
    {"UINT_HEX", DisplayType::UINT_HEX, DisplayType::UINT_HEX},
    {"UINT_BIN", DisplayType::UINT_BIN, DisplayType::UINT_BIN},
    {"CONV_FLOAT", DisplayType::CONV_FLOAT, DisplayType::CONV_FLOAT},
    {"FLOAT", DisplayType::FLOAT, DisplayType::FLOAT},
    {"TIMESTAMP", DisplayType::TIMESTAMP, DisplayType::UINT_HEX},
}};

bool ReadType(pugi::xml_node element, ParamForm form, int& type)
{
    const pugi::xml_node typeElement = element.child("type");
    if (!typeElement) {
        type = DisplayType::UINT_HEX;
        return true;
    }
    const std::string text = xmlGetAttributeValue(typeElement, "type");
    for (const TypeName& name : kTypeNames) {
        if (name.text == text) {
            type = form == ParamForm::List ? name.listCode : name.debugCode;
            return true;
        }
    }
    if (form == ParamForm::List)
        DebugPrintf("ADD Custom Parameter: Invalid type\n");
    else
        DebugPrintf("ADD Custom Parameter: Invalid type (%s)\n", text.c_str());
    return false;
}

bool ReadAccess(pugi::xml_node element, ParamForm form, int& access)
{
    const pugi::xml_node maskElement = element.child("acl_mask");
    if (!maskElement) {
        access = kAccessRead;
        return true;
    }
    const std::string text = xmlGetAttributeValue(maskElement, "mask");
    if (text == "R")
        access = kAccessRead;
    else if (text == "W")
        access = kAccessWrite;
    else if (text == "RW")
        access = kAccessRead | kAccessWrite;
    else {
        if (form == ParamForm::List)
            DebugPrintf("ADD Custom Parameter: Invalid access Mask\n");
        else
            DebugPrintf("ADD Custom Parameter: Invalid access Mask (%s)\n", text.c_str());
        return false;
    }
    return true;
}

double ChildDouble(pugi::xml_node element, const char* tag)
{
    return ConvTextToDouble(xmlGetChildText(element, tag)).value_or(0.0);
}

// Reads one param element. Name and comment are kept even when the entry is
// rejected; a rejected entry returns false and keeps param.nr out of range.
bool ReadParam(pugi::xml_node element, ParamForm form, ParamDesc& param)
{
    param.name = CutText(xmlGetChildText(element, "name"), kParamNameMax);
    param.comment = xmlGetReducedComment(element);

    const int32_t nr = xmlConvValueToNumber(xmlGetChildText(element, "nr"));
    if (nr < 0 || nr > kParamNrMax)
        return false;
    int type = 0;
    int access = 0;
    if (!ReadType(element, form, type) || !ReadAccess(element, form, access))
        return false;
    param.nr = nr;
    param.type = type;
    param.access = access;
    param.offset = ChildDouble(element, "offset");
    param.scale = ChildDouble(element, "scale");
    return true;
}

ParamListDesc ReadParamList(pugi::xml_node description)
{
    ParamListDesc list;
    list.name = CutText(xmlGetChildText(description, "name"), kListNameMax);
    list.comment = xmlGetReducedComment(description);
    const pugi::xml_node params = description.child("paramlist");
    list.params.reserve(xmlCountChildElements(params));
    // Every child is a slot, whatever its name, so that positions match the file.
    xmlForEachChildElement(params, [&list](pugi::xml_node element) {
        ParamDesc param;
        ReadParam(element, ParamForm::List, param);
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
        const CustParamValue value{param.nr, param.type, param.access, param.offset, param.scale};
        ui.custParList.push_back({param.name, FormatCustParamValue(value)});
    });
}

void xmlProcessParamlistList(pugi::xml_node list, DescriptionUi& ui)
{
    ui.parList.assign(1, {"---", -1});
    stParamLists.clear();
    iNumParamLists = 0;
    try {
        std::vector<ParamListDesc> lists;
        lists.reserve(xmlCountChildElements(list));
        // One slot per child, whatever its name; only lists with parameters are offered.
        xmlForEachChildElement(list, [&lists, &ui](pugi::xml_node description) {
            lists.push_back(ReadParamList(description));
            if (description.child("paramlist"))
                ui.parList.push_back({lists.back().name, static_cast<int>(lists.size() - 1)});
        });
        stParamLists = std::move(lists);
        iNumParamLists = static_cast<int>(stParamLists.size());
    } catch (const std::bad_alloc&) {
        DebugPrintf("Could not allocate memory\n");
        ui.parList.assign(1, {"---", -1});
    }
}
