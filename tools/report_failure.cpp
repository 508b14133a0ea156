/*
 * Writes the text for a driver result code to standard error under the program's name, adds the
 * detail when there is one, and returns exit status 1.
 */
#include <cstdio>

#include "platform/pcan/pcan.h"
#include "tools/netconfig_commands.h"

namespace tools {

int reportFailure(uint32_t code, const std::string& detail)
{
    char text[256];
    CAN_GetErrText(code, text);
    if (detail.empty())
        std::fprintf(stderr, "pcan-netconfig: %s\n", text);
    else
        std::fprintf(stderr, "pcan-netconfig: %s: %s\n", text, detail.c_str());
    return 1;
}

}  // namespace tools
