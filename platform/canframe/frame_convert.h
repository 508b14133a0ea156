#pragma once
// Between the driver's CanMsg records and frames on the bus.
#include <optional>

#include "platform/canframe/bus_frame.h"
#include "platform/canframe/can_records.h"

namespace pcan {

// A data frame of the bus as the client reads it (status events are not data frames).
CanMsg toCanMsg(const vbus::Frame& frame);
// The status frame clients read: type CAN_MSGTYPE_STATUS, status in data byte 3.
CanMsg statusMsg(uint8_t status);
// The bus frame for a CanMsg to send; nothing for a malformed one (status type,
// unknown type bits, length above 8, identifier too wide for its type).
std::optional<vbus::Frame> toBusFrame(const CanMsg& msg);

}  // namespace pcan
