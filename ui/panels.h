#pragma once
// The panel resources of the program ("DEDID.uir"), compiled in from the
// .ui files of this folder. Panel, control and menu item constants are in
// the generated header "ui/dedid_uir.h".
#include <string>
#include <vector>

#include "platform/ui/panel_model.h"

// The .ui texts, one per panel.
const std::vector<std::string>& DedidPanelResourceTexts();
// The same, read into panel descriptions.
std::vector<PanelDesc> DedidPanelResources();
