/*
 * Texts for status and trap codes, and two lookups that keep any code inside its table.
 */
#include "param/protocol_texts.h"

// Indexed by status code; entries 7..15 only fill the gap so that codes 16 and 17 land at their
// own index.
const std::array<const char*, 18> CanDbgInfoString = {
    "Command OK",
    "Invalid Command",
    "Abort operation",
    "Out of Sync",
    "No Access",
    "Invalid Access Type",
    "Invalid Address",
    "<unknown>",
    "<unknown>",
    "<unknown>",
    "<unknown>",
    "<unknown>",
    "<unknown>",
    "<unknown>",
    "<unknown>",
    "<unknown>",
    "Parameter data out of range",
    "Parameter data were changed",
};

const std::array<const char*, 16> OsekStdErrorString = {
    "E_OK",
    "E_OS_ACCESS",
    "E_OS_CALLEVEL",
    "E_OS_ID",
    "E_OS_LIMIT",
    "E_OS_NOFUNC",
    "E_OS_RESOURCE",
    "E_OS_STATUE",
    "E_OS_VALUE",
    "E_OS_SYS_ASSERTION",
    "E_OS_SYS_ABORT",
    "E_OS_SYS_DIS_INT",
    "E_OS_SYS_API_ERROR",
    "E_OS_SYS_ALARM_MANAGEMENT",
    "E_OS_SYS_WARNING",
    "<unknown>",
};

const char* CanDbgStatusText(std::uint16_t code)
{
    // The bounds test keeps any 16-bit code from reading past the 18 entries.
    return code < CanDbgInfoString.size() ? CanDbgInfoString[code] : "unknown";
}

const char* OsekTrapText(std::uint8_t code)
{
    // Any code from 16 to 255 reads the last entry, index 15.
    return OsekStdErrorString[code < OsekStdErrorString.size() ? code : OsekStdErrorString.size() - 1];
}
