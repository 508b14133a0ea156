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
enum class DumpForm { log, table };
// Prints the frames of the bus until seconds have passed (negative: until
// interrupted): as candump's log lines with the time of reception
// (candump_log.h), or in the table form of formatFrameLine.
int dumpBus(const std::string& bus, double seconds, DumpForm form);
// Plays the log file onto the bus with the time between its frames divided
// by speed (0: as fast as the bus takes them). A bad line is reported with
// its number before anything is sent.
int replayLog(const std::string& bus, const std::string& path, double speed);

// "pcan-netconfig: TEXT[: detail]" on standard error for a driver result code; returns 1.
int reportFailure(uint32_t code, const std::string& detail);

}  // namespace tools
