// The header of a description: device name and information text, the
// components that switch panel controls on, and the CAN settings.
#include "device/device_model.h"
#include "device/text_values.h"
#include "device/xml_access.h"
#include "device/xml_sections.h"

#include <array>
#include <string_view>
#include <vector>

namespace {
constexpr int kMaxCanId = 0x7FF;

// One row of ControlsOfComponents: a component tag and the control names it shows always, with
// read access, and with write access.
struct ComponentControls {
    std::string_view tag;
    std::vector<std::string_view> shown;
    std::vector<std::string_view> shownWithRead;
    std::vector<std::string_view> shownWithWrite;
};

// The MAIN_PARAM controls a visible component shows, depending on its access.
const std::vector<ComponentControls>& ControlsOfComponents()
{
    // Built once, on the first call; a component tag not listed here shows no controls.
    static const std::vector<ComponentControls> table = {
        {"SW-VER", {}, {"PARAM_SW", "GET_PARAM_SW"}, {}},
        {"PROD_DATE", {"PROD_DAT_D", "PROD_DAT_M", "PROD_DAT_Y"}, {"PROD_DAT_GET"}, {"PROD_DAT_SET"}},
        {"SER_NUM", {"SR_NUM"}, {"SR_NUM_GET"}, {"SR_NUM_SET"}},
        {"IDENT", {}, {"GET_IDENT"}, {}},
        {"EV_LOG",
         {"EV_CAT0", "EV_CAT1", "EV_CAT2", "EV_CAT3", "EV_CAT4", "EV_CAT5", "EV_LEVEL"},
         {"GET_ERROR", "GET_EV_CONFIG"},
         {"SET_EV_CONFIG"}},
        {"RESET", {"RESET"}, {}, {}},
        {"UPDATE_RESET", {"UPDATE_RESET"}, {}, {}},
        {"UPDATE_FW", {"UPDATE_FW"}, {}, {}},
    };
    return table;
}

int ComponentAccess(const std::string& text)
{
    // Any other text, an absent attribute included, means read only.
    if (text == "write-only")
        return kAccessWrite;
    if (text == "read-write")
        return kAccessRead | kAccessWrite;
    return kAccessRead;
}

void ShowControls(const std::vector<std::string_view>& controls, DescriptionUi& ui)
{
    for (std::string_view control : controls)
        ui.visibleControls.emplace(control);
}

void ProcessComponent(pugi::xml_node component, DeviceModel& model, DescriptionUi& ui)
{
    const std::string tag = xmlGetElementValue(component);
    // Only the exact text "true" makes a component visible; an absent attribute counts as hidden.
    const bool visible = xmlGetAttributeValue(component, "visible") == "true";
    const int access = ComponentAccess(xmlGetAttributeValue(component, "access"));

    // The terminal tab is the one shown unless a component hides it.
    if (tag == "Terminal_Window") {
        // The tab is set either way, so a Terminal_Window component without visible="true" hides
        // it; no controls are looked up for this tag.
        ui.tabs.terminal = visible;
        return;
    }
    if (!visible)
        return;
    // These four tags set a tab or a model flag; none of them has a row in the control table.
    if (tag == "DBG_Window")
        ui.tabs.debugPanel = true;
    else if (tag == "Flash_Window")
        ui.tabs.flashPanel = true;
    else if (tag == "HEARTBEAT")
        model.heartBeat = 1;
    else if (tag == "EV_LOG_RealTime")
        model.evLogRealtime = 1;

    // Example: PROD_DATE with read-write access shows the three date fields, PROD_DAT_GET and
    // PROD_DAT_SET; with the default read access PROD_DAT_SET stays hidden.
    for (const ComponentControls& entry : ControlsOfComponents()) {
        if (entry.tag != tag)
            continue;
        ShowControls(entry.shown, ui);
        if (access & kAccessRead)
            ShowControls(entry.shownWithRead, ui);
        if (access & kAccessWrite)
            ShowControls(entry.shownWithWrite, ui);
    }
}

void ProcessComponentList(pugi::xml_node list, DeviceModel& model, DescriptionUi& ui)
{
    // Components are handled in document order, so a later Terminal_Window overrides an earlier
    // one.
    xmlForEachChildElement(list, [&model, &ui](pugi::xml_node child) {
        if (std::string_view(child.name()) == "component")
            ProcessComponent(child, model, ui);
        else
            xmlReportUnknownTag(child);
    });
}

// An identifier of the parameter protocol: a standard identifier other than 0.
std::optional<uint32_t> ProtocolCanId(pugi::xml_node element)
{
    const int32_t id = xmlConvValueToNumber(xmlGetElementValue(element));
    // Values outside 1..0x7FF are dropped without a message.
    if (id > 0 && id <= kMaxCanId)
        return static_cast<uint32_t>(id);
    return std::nullopt;
}

// The bit rates of a description and their PCAN bit-timing codes.
constexpr std::array<TextCode, 4> kBaudrateCodes = {{
    {"125KBit", 0x031C},
    {"250KBit", 0x011C},
    {"500KBit", 0x001C},
    {"1MBit", 0x0014},
}};

void ProcessCanConfig(pugi::xml_node config, DescriptionUi& ui)
{
    xmlForEachChildElement(config, [&ui](pugi::xml_node child) {
        const std::string_view name = child.name();
        // Settings are appended and never cleared here, so repeated entries all stay, in document
        // order.
        std::vector<CanConfigSetting>& settings = ui.canConfig.settings;
        if (name == "rxid") {
            if (const auto id = ProtocolCanId(child))
                settings.push_back({CanConfigItem::RxId, *id});
        } else if (name == "txid") {
            if (const auto id = ProtocolCanId(child))
                settings.push_back({CanConfigItem::TxId, *id});
        } else if (name == "baudrate") {
            // The rate comes from the baudrate attribute, not from the element text; a rate that
            // is not in the table adds no setting.
            if (const auto code = xmlFindTextCode(kBaudrateCodes, xmlGetAttributeValue(child, "baudrate")))
                settings.push_back({CanConfigItem::Baudrate, static_cast<uint32_t>(*code)});
        } else {
            xmlReportUnknownTag(child);
        }
    });
}

void AppendInfoLine(std::string& infoString, const char* label, const std::string& value)
{
    // Each line starts with a newline, e.g. an empty text plus version 1.2 gives "\nVersion: 1.2".
    // The whole text is cut to kInfoStringMax, so once it is full, later lines are lost.
    infoString = CutText(infoString + "\n" + label + ": " + value, kInfoStringMax);
}
}  // namespace

void xmlProcessHeader(pugi::xml_node header, DeviceModel& model, DescriptionUi& ui)
{
    xmlForEachChildElement(header, [&model, &ui](pugi::xml_node child) {
        const std::string_view name = child.name();
        if (name == "device") {
            // A later device element replaces the title.
            model.xmlTitle = CutText(xmlGetElementValue(child), kXmlTitleMax);
        } else if (name == "version") {
            AppendInfoLine(model.infoString, "Version", xmlGetElementValue(child));
        } else if (name == "date") {
            AppendInfoLine(model.infoString, "Date", xmlGetElementValue(child));
        } else if (name == "comment") {
            std::string comment = xmlGetElementValue(child);
            // The comment's white space is reduced before it is appended; version and date texts
            // are appended as read.
            xmlReduceWhiteSpaceInComment(comment);
            AppendInfoLine(model.infoString, "Comment", comment);
        } else if (name == "password") {
            // The login asks the user; the description's password is not used.
        } else if (name == "componentlist") {
            ProcessComponentList(child, model, ui);
        } else if (name == "canconfig") {
            ProcessCanConfig(child, ui);
        } else {
            // Unknown header children are reported and skipped.
            xmlReportUnknownTag(child);
        }
    });
}
