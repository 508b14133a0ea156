/*
 * Checks a bus name against the character set and length allowed for one directory name.
 */
#include "platform/canframe/bus_name.h"

#include <algorithm>

namespace vbus {

bool isValidBusName(const std::string& bus)
{
    // "." and ".." pass the character test, so they are rejected before it.
    if (bus.empty() || bus.size() > 64 || bus == "." || bus == "..")
        return false;
    return std::all_of(bus.begin(), bus.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

}  // namespace vbus
