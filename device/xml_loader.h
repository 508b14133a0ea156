#pragma once
// Loads an XML device description into a device model.
#include "device/description_ui.h"
#include "device/device_model.h"
#include "platform/result.h"

#include <string>

// The model of the description at path, with what it puts into the user
// interface filled into ui. The header appends its information lines to
// infoString. Fails (printing "Could not open xml file (path)") only when the
// file cannot be loaded as an XML document; bad entries inside the document
// are reported on the debug output and skipped or defaulted.
Result<DeviceModel> xmlLoadDeviceModel(const std::string& path, DescriptionUi& ui, std::string infoString = {});

// Loads the description at path into the program's model stDeviceModel,
// appending to the information text it holds. Returns 0 after processing, 1
// when the file cannot be loaded (the model is then left as it was).
int xmlLoadFile(const std::string& path, DescriptionUi& ui);
