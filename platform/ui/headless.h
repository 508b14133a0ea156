#pragma once
// The run-time without a window: control values live in the store as
// always, the event loop runs posted work, timers and watched descriptors,
// and popups take their answers from the scripted queue (QueuePopupAnswer);
// an unscripted message is acknowledged, an unscripted prompt or file
// selection canceled. For fast tests of panel logic.
#include <vector>

#include "platform/ui/panel_model.h"

void UseHeadlessUserInterface(std::vector<PanelDesc> resources);
