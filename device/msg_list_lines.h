#pragma once
// Lines of the message window's list MSG_LIST: a header line and one line per
// described message with its last data and receive count.
#include "device/device_records.h"

#include <string>

std::string MsgListHeaderLine();

// " 0x%03X | %1i  " with CAN id and DLC, the first DLC bytes of the last data
// as " | %02X" once the message was received, " | --" for the remaining of the
// eight byte columns, and " | %10i" with the receive count.
std::string MsgListMessageLine(const MdfGroup& group);
