#pragma once
// The processors of the sections of a device description, one per child
// element of the root.
#include "device/description_ui.h"
#include "device/device_model.h"

#include <pugixml.hpp>

void xmlProcessHeader(pugi::xml_node header, DeviceModel& model, DescriptionUi& ui);
void xmlProcessDebugParamList(pugi::xml_node list, DescriptionUi& ui);
void xmlProcessParamlistList(pugi::xml_node list, DeviceModel& model, DescriptionUi& ui);
void xmlProcessErrorlist(pugi::xml_node list, DescriptionUi& ui);
void xmlProcessTablelist(pugi::xml_node list, DescriptionUi& ui);
void xmlProcessCanmsglist(pugi::xml_node list, DeviceModel& model);
