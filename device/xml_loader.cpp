/*
 * Loads a description file into a DeviceModel by walking the root's child sections in document
 * order and handing each known one to its section processor, which fills the model and the
 * interface settings in ui. xmlLoadFile wraps this for the program-wide model and carries its
 * existing information text into the new model.
 */
#include "device/xml_loader.h"

#include "device/xml_access.h"
#include "device/xml_sections.h"
#include "platform/debug_output.h"

#include <filesystem>
#include <string_view>
#include <system_error>

Result<DeviceModel> xmlLoadDeviceModel(const std::string& path, DescriptionUi& ui, std::string infoString)
{
    // Only a regular file is read: a directory or a device would be taken for a
    // file of absurd size, or never end.
    std::error_code error;
    // The error_code overload reports a failure as false instead of throwing.
    const bool regularFile = std::filesystem::is_regular_file(path, error);
    pugi::xml_document document;
    const bool loaded = regularFile && document.load_file(path.c_str());
    const pugi::xml_node root = document.document_element();
    // A file that parses but has no root element fails as well.
    if (!loaded || !root) {
        DebugPrintf("Could not open xml file (%s)\n", path.c_str());
        return Error{"Could not open xml file (" + path + ")"};
    }

    DeviceModel model;
    model.infoString = std::move(infoString);
    xmlForEachChildElement(root, [&model, &ui](pugi::xml_node section) {
        const std::string_view name = section.name();
        if (name == "header") {
            xmlProcessHeader(section, model, ui);
        } else if (name == "paramlist") {
            // Read by the export tool only.
        } else if (name == "debugparamlist") {
            xmlProcessDebugParamList(section, ui);
        } else if (name == "paramlistlist") {
            xmlProcessParamlistList(section, model, ui);
        } else if (name == "errorlist") {
            xmlProcessErrorlist(section, ui);
        } else if (name == "tablelist") {
            xmlProcessTablelist(section, ui);
        } else if (name == "canmsglist") {
            // A canmsglist section turns the message window on even when it holds no messages.
            ui.tabs.messageWindow = true;
            model.msgWindowEnabled = 1;
            xmlProcessCanmsglist(section, model);
        } else {
            xmlReportUnknownTag(section);
        }
    });
    return model;
}

int xmlLoadFile(const std::string& path, DescriptionUi& ui)
{
    Result<DeviceModel> model = xmlLoadDeviceModel(path, ui, stDeviceModel.infoString);
    if (!model)
        return 1;
    // The whole model is replaced; only the information text carries over from the old one.
    stDeviceModel = std::move(*model);
    return 0;
}
