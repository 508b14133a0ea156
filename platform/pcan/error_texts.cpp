// The texts of the driver's result codes.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pcan/pcan.h"

namespace {

// Pairs one result code with the text that CAN_GetErrText reports for it.
struct ErrorText {
    uint32_t code;
    const char* text;
};

// findText searches this table from the front, so the order of entries does not matter, but a code
// listed twice would only ever show its first text.
constexpr ErrorText kErrorTexts[] = {
    {CAN_ERR_OK, "No error"},
    {CAN_ERR_XMTFULL, "Transmit buffer of the CAN controller is full"},
    {CAN_ERR_OVERRUN, "CAN controller was read too late (receive overrun)"},
    {CAN_ERR_BUSLIGHT, "Bus error: an error counter reached the warning limit (bus light)"},
    {CAN_ERR_BUSHEAVY, "Bus error: an error counter reached the error-passive limit (bus heavy)"},
    {CAN_ERR_BUSOFF, "Bus error: the CAN controller is bus off"},
    {CAN_ERR_QRCVEMPTY, "Receive queue is empty"},
    {CAN_ERR_QOVERRUN, "Receive queue was read too late: the oldest frames were dropped (queue overrun)"},
    {CAN_ERR_QXMTFULL, "Transmit queue is full: the frame was not sent"},
    {CAN_ERR_HWMISSING, "The adapter is missing: not plugged in, or removed"},
    {CAN_ERR_ILLHW, "Invalid hardware handle: adapters are numbered 1 to 16"},
    {CAN_ERR_ILLNET, "Invalid net handle: nets are numbered 1 to 32 and a client uses the net it is connected to"},
    {CAN_ERR_ILLCLIENT, "Invalid client handle: no such client, or it was removed"},
    {CAN_ERR_ILLPARAMTYPE, "Unknown parameter number for this call or adapter family"},
    {CAN_ERR_ILLPARAMVAL, "Invalid parameter value"},
    {CAN_ERR_BUFFERSIZE, "The buffer is too small for this parameter"},
    {CAN_ERR_NAMETOOLONG, "The name is too long: at most 19 characters"},
    {CAN_ERR_NETEXISTS, "A net with this number is registered already"},
    {CAN_ERR_NETNAMEEXISTS, "A net with this name is registered already"},
    {CAN_ERR_NETTABLEFULL, "All 32 nets are registered: remove a net first"},
    {CAN_ERR_NONET, "No such net is registered"},
    {CAN_ERR_NETINUSE, "The net still has connected clients"},
    {CAN_ERR_NOTCONNECTED, "The client is not connected to a net"},
    {CAN_ERR_CONNECTED, "The client is connected to a net already"},
    {CAN_ERR_CLIENTTABLEFULL, "Too many clients in this process"},
    {CAN_ERR_ILLFAMILY, "Unknown device family: use pcan_usb or pcan_pci"},
    {CAN_ERR_REGISTRY, "The adapter list or net registry of the driver is corrupt: repair or remove the file"},
    {CAN_ERR_STATEIO, "The driver state directory cannot be used (see DEDID_PCAN_DIR)"},
    {CAN_ERR_NOCANSUPPORT, "This system has no CAN sockets: the kernel lacks SocketCAN support"},
    {CAN_ERR_HWBUSY, "The adapter is in use on another net"},
    {CAN_ERR_ILLFRAME, "Invalid frame: message type, length (0..8) or identifier out of range"},
    {CAN_ERR_BUSIO, "The bus socket could not be opened"},
    {CAN_ERR_ILLNAME, "Invalid name: use printable characters without leading or trailing blanks"},
};

// Returns the text of exactly this code, or null when the table lacks it. A combination of status
// bits, such as 0x0006, finds nothing here.
const char* findText(uint32_t code)
{
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code)
            return entry.text;
    }
    return nullptr;
}

}  // namespace

// Every write below is bounded at 256 bytes, so the caller's buffer must hold at least that many.
// A listed code gets its own text. An unlisted code below 0x100 is read as a set of status bits.
// Any other code gets an unknown-code text and returns CAN_ERR_ILLPARAMVAL.
uint32_t CAN_GetErrText(uint32_t error, char* text)
{
    if (!text)
        return CAN_ERR_ILLPARAMVAL;
    std::string result;
    if (const char* known = findText(error)) {
        result = known;
    } else if (error < 0x100) {
        // Several status bits at once: name each.
        for (uint32_t bit = 1; bit < 0x100; bit <<= 1) {
            // Example: 0x0012 has bits 0x02 and 0x10, which gives the overrun text, then "; ",
            // then the bus-off text. Each of the eight low bits has its own table entry, so
            // findText returns a text for every bit tested here.
            if (error & bit)
                result += (result.empty() ? "" : "; ") + std::string(findText(bit));
        }
    } else {
        // 40 bytes hold the fixed prefix plus at most eight hex digits of a 32-bit code.
        char unknown[40];
        std::snprintf(unknown, sizeof(unknown), "Unknown error code 0x%X", error);
        std::snprintf(text, 256, "%s", unknown);
        return CAN_ERR_ILLPARAMVAL;
    }
    // snprintf cuts a longer result at 255 characters and always ends it with a terminator.
    std::snprintf(text, 256, "%s", result.c_str());
    return CAN_ERR_OK;
}
