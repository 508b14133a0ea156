/*
 * Picks the one CAN adapter that matches the configured hardware kind and device or controller
 * number, and stores its handle in the shared hw_handle. SelectAdapter maps the configured kind
 * string to one of two AdapterKind descriptions. FindCandidates then probes the hardware handles,
 * keeping those whose number matches the configured ID. ReportChosen writes the chosen adapter's
 * version, or its port and IRQ. hw_handle is cleared first, so it stays 0 on every path except a
 * single match.
 */
#include "can/adapter_select.h"

#include <cstring>
#include <string>
#include <vector>

#include "can/shared_vars.h"
#include "config/setup_registry.h"
#include "platform/ui/uirt.h"
#include "ui/info_line.h"

namespace {

// The hardware handles probed run from 1 up to and including this value.
constexpr HCANHW kMaxHardware = 16;

// An adapter that passed the number test: its driver handle and its USB device number or PCI
// controller number.
struct Candidate {
    HCANHW handle;
    uint8_t number;
};

// What differs between USB adapters and PCI cards.
struct AdapterKind {
    const char* family;
    uint16_t numberParam;
    const char* acceptedLine;
    const char* refusedLine;
    const char* noneBox;
};

constexpr AdapterKind kUsb{
    "pcan_usb", CAN_PARAM_USB_DEVNR, " A valid hardware '%s' with a valid CAN-device Nr. '%u' is available\n\r",
    " A valid hardware '%s' with an invalid CAN-device Nr. '%u' is available\n\r",
    "No valid hardware found.\n\rPossible reasons are:\n\r1. The USB-Can adapter is not plugged in\n\r2. The "
    "adapters ID does not match the requested ID"};
constexpr AdapterKind kPci{
    "pcan_pci", CAN_PARAM_PCI_CONTROLLER, " A valid hardware '%s' on controller '%u' is available\n\r",
    " A valid hardware '%s' on controller '%u' is available but not used\n\r",
    "No valid hardware found.\n\rPossible reasons are:\n\r1. The PCI-Can adapter is not plugged in\n\r2. The "
    "adapters controller number does not match the requested number"};

constexpr const char* kSeveralBoxUsb =
    "More than one valid hardware found.\n\rPossible reasons are:\n\r1. More than one adapte with the same ID is "
    "plugged in.\n\r2. ID test is switched off and more than one adapter is plugged in";

std::vector<Candidate> FindCandidates(const AdapterKind& kind)
{
    // A negative configured ID turns the number test off, so every adapter that answers both
    // queries becomes a candidate. Example: ID -1 with two USB adapters numbered 3 and 5 gives two
    // candidates, and SelectAdapter refuses.
    const int wanted = SetupGetDeviceID();
    std::vector<Candidate> candidates;
    for (HCANHW hw = 1; hw <= kMaxHardware; ++hw) {
        // Only 32 bytes are requested, so the last byte stays zero and the name is always
        // terminated.
        char name[33] = {};
        uint8_t number = 0;
        // A handle that fails either query is skipped without an info line.
        if (CAN_GetHwParam(hw, CAN_PARAM_NAME, name, 32) != CAN_ERR_OK ||
            CAN_GetHwParam(hw, kind.numberParam, &number, 1) != CAN_ERR_OK)
            continue;
        if (wanted < 0 || wanted == number) {
            candidates.push_back({hw, number});
            InfoLine(kind.acceptedLine, name, number);
        } else {
            InfoLine(kind.refusedLine, name, number);
        }
    }
    return candidates;
}

uint32_t HwValue(HCANHW hw, uint16_t param)
{
    uint32_t value = 0;
    // The driver's result is not checked; the value starts at 0, so a read that writes nothing
    // shows as 0.
    CAN_GetHwParam(hw, param, &value, sizeof value);
    return value;
}

void ReportChosen(const AdapterKind& kind, const Candidate& chosen)
{
    char first[96];
    // This compares addresses, so only the kUsb object itself selects the USB report.
    if (&kind == &kUsb) {
        std::snprintf(first, sizeof first, " USB-Hardware ID: %u  Version: %u", chosen.number,
                      HwValue(chosen.handle, CAN_PARAM_VERSION_MAJOR));
        InfoLine("%s.%u\n\r", first, HwValue(chosen.handle, CAN_PARAM_VERSION_MINOR));
    } else {
        std::snprintf(first, sizeof first, " PCI-Hardware on controller: %u  (PORT:0x%8X,", chosen.number,
                      HwValue(chosen.handle, CAN_PARAM_PCI_PORT));
        InfoLine("%s IRQ:%u)\n\r", first, HwValue(chosen.handle, CAN_PARAM_PCI_IRQ));
    }
}

}  // namespace

bool SelectAdapter()
{
    // Cleared before any check, so every failure and the "none" case leave hw_handle at 0.
    Sethw_handle(0);
    const std::string hardware = SetupGetCanHardware();
    if (hardware == "none")
        return true;
    // Any string other than the two families and "none" returns false with no message.
    const AdapterKind* kind = hardware == "pcan_usb" ? &kUsb : hardware == "pcan_pci" ? &kPci : nullptr;
    if (!kind)
        return false;

    // The driver family is chosen by name before any hardware handle is probed.
    CAN_SetDeviceName(kind->family);
    const std::vector<Candidate> candidates = FindCandidates(*kind);
    if (candidates.empty()) {
        MessagePopup("DEDID", kind->noneBox);
        InfoLine("No valid hardware found.\n\r");
        return false;
    }
    // Several matches are refused rather than taking the first, because the configuration cannot
    // tell them apart.
    if (candidates.size() > 1) {
        MessagePopup("DEDID", kind == &kUsb ? kSeveralBoxUsb : "More than one valid hardware found.\n\r");
        InfoLine("More than one valid hardware found.\n\r");
        return false;
    }
    Sethw_handle(candidates.front().handle);
    ReportChosen(*kind, candidates.front());
    return true;
}
