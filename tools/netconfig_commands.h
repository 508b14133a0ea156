#pragma once
// The commands of pcan-netconfig, given arguments already checked. Each
// returns the process exit status and writes its errors to standard error.
#include <cstdint>
#include <string>

#include "platform/pcan/virtual_bus.h"

namespace tools {

int listAdaptersAndNets();
// Puts one frame, or a status event, on the bus.
int sendFrame(const std::string& bus, const vbus::Frame& frame);
// Prints the frames of the bus until seconds have passed (negative: until
// interrupted).
int dumpBus(const std::string& bus, double seconds);

// "pcan-netconfig: TEXT[: detail]" on standard error for a driver result code; returns 1.
int reportFailure(uint32_t code, const std::string& detail);

}  // namespace tools
