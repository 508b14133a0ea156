#pragma once
// The commands of pcan-netconfig. Each returns the process exit status and
// writes its errors to standard error.
#include <cstdint>
#include <string>

namespace tools {

int listAdaptersAndNets();
int sendFrame(const std::string& bus, const std::string& frame_text);
// Prints the frames of the bus until seconds have passed (negative: until
// interrupted).
int dumpBus(const std::string& bus, double seconds);
int sendStatusEvent(const std::string& bus, const std::string& status_text);

// "pcan-netconfig: TEXT[: detail]" on standard error for a driver result code; returns 1.
int reportFailure(uint32_t code, const std::string& detail);

}  // namespace tools
