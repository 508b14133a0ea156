#include "device/xml_loader.h"

#include "device/device_model.h"
#include "device/xml_access.h"
#include "device/xml_sections.h"
#include "platform/debug_output.h"

#include <string_view>

int xmlLoadFile(const std::string& path, DescriptionUi& ui)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    const pugi::xml_node root = document.document_element();
    if (!result || !root) {
        DebugPrintf("Could not open xml file (%s)\n", path.c_str());
        return 1;
    }

    xmlForEachChildElement(root, [&ui](pugi::xml_node section) {
        const std::string_view name = section.name();
        if (name == "header") {
            xmlProcessHeader(section, ui);
        } else if (name == "paramlist") {
            // Read by the export tool only.
        } else if (name == "debugparamlist") {
            xmlProcessDebugParamList(section, ui);
        } else if (name == "paramlistlist") {
            xmlProcessParamlistList(section, ui);
        } else if (name == "errorlist") {
            xmlProcessErrorlist(section, ui);
        } else if (name == "tablelist") {
            xmlProcessTablelist(section, ui);
        } else if (name == "canmsglist") {
            ui.tabs.messageWindow = true;
            iMsgWindowEnabled = 1;
            xmlProcessCanmsglist(section);
        } else {
            xmlReportUnknownTag(section);
        }
    });
    return 0;
}
