#pragma once
// Window positions: one small INI file per configuration set,
// "PosPanel_<set>.ini" ("PosPanel.ini" for a set without a name), with the
// section "CAN_PANEL" holding the main window's left and top edge and whether
// it is shown.
#include <optional>
#include <string>

#include "platform/ini_file.h"

struct PanelPosition {
    int left = 0;
    int top = 0;
    bool visible = true;
};

constexpr const char* kPosPanelSection = "CAN_PANEL";

std::string PosPanelFileName(const std::string& setName);

void PutPanelPosition(IniFile& ini, const std::string& section, const PanelPosition& position);
// All three items, or nothing when any is missing or unreadable.
std::optional<PanelPosition> GetPanelPosition(const IniFile& ini, const std::string& section);
