#pragma once
// A raw SocketCAN socket as a bus port.
#include <memory>
#include <string>

#include "platform/pcan/bus_port.h"

namespace pcan {

// Binds a raw CAN socket to the interface, with error frames enabled.
// CAN_ERR_NOCANSUPPORT when the kernel has no CAN sockets at all.
uint32_t openSocketCanPort(const std::string& interface_name, const std::string& bus_key,
                           std::unique_ptr<BusPort>& port, std::string* detail);

}  // namespace pcan
