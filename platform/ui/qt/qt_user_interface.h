#pragma once
// The run-time on Qt 6 Widgets: panels become windows built from their .ui
// resources, the event loop is Qt's. Only the program's main (and tools
// that show or render panels) link this; everything else uses uirt.h.
#include <vector>

#include "platform/ui/panel_model.h"

// Creates the application object (once per process) and makes the run-time
// use Qt. argc and argv must outlive the run-time.
void UseQtUserInterface(int& argc, char** argv, std::vector<PanelDesc> resources);

// Renders a loaded panel's window into a PNG file; false on failure.
bool RenderPanelToPng(int panel, const char* path);
