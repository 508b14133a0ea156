#pragma once
// Loads an XML device description into the device model.
#include "device/description_ui.h"

#include <string>

// Fills the device model (device_model.h) and ui from the description at path.
// Returns 0 after processing, 1 when the file cannot be loaded as an XML
// document. Bad entries inside the document are reported on the debug output
// and skipped or defaulted; they never make the load fail.
int xmlLoadFile(const std::string& path, DescriptionUi& ui);
