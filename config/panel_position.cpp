/*
 * Maps a panel position onto three INI items and back, and names each set's position file. A read
 * yields a position only when all three items parse.
 */
#include "config/panel_position.h"

std::string PosPanelFileName(const std::string& setName)
{
    // A set named "lab" gives "PosPanel_lab.ini".
    return setName.empty() ? "PosPanel.ini" : "PosPanel_" + setName + ".ini";
}

void PutPanelPosition(IniFile& ini, const std::string& section, const PanelPosition& position)
{
    ini.PutInt(section, "ATTR_LEFT", position.left);
    ini.PutInt(section, "ATTR_TOP", position.top);
    ini.PutBoolean(section, "ATTR_VISIBLE", position.visible);
}

std::optional<PanelPosition> GetPanelPosition(const IniFile& ini, const std::string& section)
{
    const auto left = ini.GetInt(section, "ATTR_LEFT");
    const auto top = ini.GetInt(section, "ATTR_TOP");
    const auto visible = ini.GetBoolean(section, "ATTR_VISIBLE");
    if (!left || !top || !visible)
        return std::nullopt;
    return PanelPosition{*left, *top, *visible};
}
