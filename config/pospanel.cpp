/*
 * Moves the main panel's position between the UI run-time and the set's position file. A read
 * applies the file to the panel; a write captures the panel into a fresh file that replaces the
 * old one.
 */
#include "config/pospanel.h"

#include "config/panel_position.h"
#include "platform/ui/uirt.h"
#include "ui/panel_handles.h"

namespace {

int PanelInt(int panel, PanelAttr attribute)
{
    UiValue value;
    GetPanelAttribute(panel, attribute, &value);
    return static_cast<int>(value.asInt());
}

}  // namespace

void pospanel_put(IniFile& ini, const std::string& section, int panel)
{
    // Visibility is stored as a boolean, so any nonzero attribute value counts as shown.
    PutPanelPosition(ini, section,
                     PanelPosition{PanelInt(panel, PanelAttr::left), PanelInt(panel, PanelAttr::top),
                                   PanelInt(panel, PanelAttr::visible) != 0});
}

int pospanel_get(const IniFile& ini, const std::string& section, int panel)
{
    const auto position = GetPanelPosition(ini, section);
    if (!position)
        return -1;
    // Stops at the first failing attribute and leaves earlier ones applied, so the panel can end
    // up moved with its visibility unchanged.
    if (const int rc = SetPanelAttribute(panel, PanelAttr::top, position->top); rc < 0)
        return rc;
    if (const int rc = SetPanelAttribute(panel, PanelAttr::left, position->left); rc < 0)
        return rc;
    return SetPanelAttribute(panel, PanelAttr::visible, position->visible ? 1 : 0);
}

int pospanel_read(const std::string& setName)
{
    IniFile ini(true);
    ini.ReadFromFile(PosPanelFileName(setName));
    return pospanel_get(ini, kPosPanelSection, GetcanPanel());
}

Result<> pospanel_write(const std::string& setName)
{
    IniFile ini(true);
    pospanel_put(ini, kPosPanelSection, GetcanPanel());
    if (const IniFileResult written = ini.WriteToFile(PosPanelFileName(setName)); !written.ok())
        return Error{written.error};
    return {};
}
