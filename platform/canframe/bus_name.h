#pragma once
// The rule for names of virtual buses, shared by the driver and the programs
// that check a name before they open anything.
#include <string>

namespace vbus {

// A bus name must be usable as one directory name: 1..64 of [A-Za-z0-9_.-], not "." or "..".
bool isValidBusName(const std::string& bus);

}  // namespace vbus
