/*
 * Brings the program onto the CAN bus in a fixed order. It selects the adapter, registers the
 * client, finds or creates a net and connects to it. It then opens the receive and transmit
 * filters and finally resets the client and the hardware. With no adapter (hw_handle 0) the net is
 * looked up by its configured name. With an adapter, the net the adapter is attached to is joined
 * if its bit rate matches, or a net named after the adapter is created. The globals defined here
 * record which net may be removed at exit, which net is connected, and the two identifiers that
 * the receive thread reads.
 */
#include "can/can_setup.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "can/adapter_select.h"
#include "can/shared_vars.h"
#include "config/setup_registry.h"
#include "config/setup_tables.h"
#include "platform/pcan/pcan.h"
#include "platform/ui/uirt.h"
#include "ui/info_line.h"

std::string sTarvoNetName;
std::string act_net_name;
int iCheckHwHandle = 0;
std::atomic<uint32_t> ulCanRxMessageIds{0};
std::atomic<uint32_t> ulCanTxMessageIds{0};

namespace {

// The net numbers probed run from 1 up to and including this value.
constexpr HCANNET kMaxNets = 32;

// The name of net n, or nothing when no such net exists.
std::optional<std::string> NetName(HCANNET net)
{
    // Only 20 bytes are requested, so the 21st stays zero and terminates the name.
    char name[21] = {};
    if (CAN_GetNetParam(net, CAN_PARAM_NAME, name, 20) != CAN_ERR_OK)
        return std::nullopt;
    return std::string(name);
}

std::string ErrorText(uint32_t code)
{
    char text[256] = {};
    CAN_GetErrText(code, text);
    return text;
}

// The net to join in named-net mode, or nothing (code 3 follows).
std::optional<std::string> FindNamedNet()
{
    // In named-net mode no adapter is in use, so the hardware-lost check is switched off.
    iCheckHwHandle = 0;
    sTarvoNetName = SetupGetNetName();
    for (HCANNET net = 1; net <= kMaxNets; ++net) {
        // This compares an optional with a string: a net number with no net never equals the name,
        // so empty numbers are passed over.
        if (NetName(net) == sTarvoNetName) {
            std::string name = sTarvoNetName;
            // The marker replaces the name so that the net joined by name is not the one removed
            // at exit; the real name is returned from the copy.
            sTarvoNetName = "NeverDeleteANet";
            return name;
        }
    }
    InfoLine("Net %s could not be found!\n", sTarvoNetName.c_str());
    return std::nullopt;
}

// Removes an old net of ours and creates it anew on the first free number;
// the name to connect to, or nothing on a failed removal (code 2).
std::optional<std::string> CreateOwnNet(HCANHW hw, uint16_t rate)
{
    // First pass: every existing net carrying our adapter-derived name is removed and other nets
    // are only reported. A failed removal returns nothing, which InitializeCanHardware turns into
    // code 2.
    for (HCANNET net = 1; net <= kMaxNets; ++net) {
        const auto name = NetName(net);
        if (!name)
            continue;
        if (*name == sTarvoNetName) {
            if (CAN_RemoveNet(net) != CAN_ERR_OK)
                return std::nullopt;
            InfoLine(" Deleted existing Tarvo net '%s'\n\r", name->c_str());
        } else {
            InfoLine(" Found existing net '%s'\n\r", name->c_str());
        }
    }
    // Second pass: the first net number whose name cannot be read counts as free.
    for (HCANNET net = 1; net <= kMaxNets; ++net) {
        if (NetName(net))
            continue;
        // A refused registration is reported here; the connect step then fails.
        if (const uint32_t rc = CAN_RegisterNet(net, sTarvoNetName.c_str(), hw, rate); rc != CAN_ERR_OK)
            InfoLine(" The net '%s' could not be created: %s\n\r", sTarvoNetName.c_str(), ErrorText(rc).c_str());
        else
            InfoLine(" The net '%s' was sucessfully created\n\r", sTarvoNetName.c_str());
        // The name is returned even after a refused registration, so the outcome is left to
        // Connect (code 3 on failure).
        return sTarvoNetName;
    }
    InfoLine(" The net '%s' could not be created: all %u net numbers are in use\n\r", sTarvoNetName.c_str(),
             unsigned{kMaxNets});
    // When no number was free the name is still returned, and the connect step decides the
    // outcome.
    return sTarvoNetName;
}

// The net to join in adapter mode, or a code: 2 for an adapter problem.
std::optional<std::string> FindAdapterNet(HCANHW hw)
{
    // In adapter mode the hardware-lost check is switched on.
    iCheckHwHandle = 1;
    char own[24];
    // The net name is net_name followed by the two-digit handle; for example, handle 3 gives
    // "tarvo_net_HW03".
    std::snprintf(own, sizeof own, "%s%02i", net_name, hw);
    sTarvoNetName = own;
    // The configured baud rate is narrowed to the 16-bit width that the net's bit-rate parameter
    // is read with.
    const uint16_t rate = static_cast<uint16_t>(SetupGetBaudrate());

    uint8_t attached = 0;
    // The adapter reports the number of the net it is attached to. 0 means none, and then our own
    // net is created.
    if (CAN_GetHwParam(hw, CAN_PARAM_HW_NET, &attached, 1) != CAN_ERR_OK)
        return std::nullopt;
    if (attached == 0)
        return CreateOwnNet(hw, rate);

    const auto name = NetName(attached);
    uint16_t attached_rate = 0;
    // An attached net whose name or bit rate cannot be read counts as an adapter problem (code 2).
    if (!name || CAN_GetNetParam(attached, CAN_PARAM_NET_BITRATE, &attached_rate, 2) != CAN_ERR_OK)
        return std::nullopt;
    if (static_cast<int16_t>(attached_rate) == static_cast<int16_t>(rate)) {
        InfoLine(" Hardware is connected to net '%s' wich has the right Baudrate. Connecting to this net.\n\r",
                 name->c_str());
        return name;
    }
    char line[128];
    std::snprintf(line, sizeof line, " Hardware is connected to net '%s' wich has not the right Baudrate.\n\r",
                  name->c_str());
    InfoLine("%s", line);
    // A mismatched rate is not changed: the line goes to the info window and a popup, and setup
    // ends with code 2.
    MessagePopup("DEDID", line);
    return std::nullopt;
}

bool RegisterClient()
{
    HCANCLIENT client = 0;
    // The handle is stored even when registration fails, so client_handle holds whatever the
    // driver left in it (0 if nothing was written).
    const uint32_t rc = CAN_RegisterClient(client_name, 0, &client);
    Setclient_handle(client);
    if (rc != CAN_ERR_OK) {
        MessagePopup("DEDID",
                     "The client couldn't be registered.\n\rPossible reasons are:\n\r1. The USB-Can adapter is not "
                     "plugged in\n\r2. The PCAN-Driver is not installed");
        InfoLine(" The client '%s' could not be registered\n\r", client_name);
        return false;
    }
    InfoLine(" The client '%s' was sucessfully registered\n\r", client_name);
    char version[256] = {};
    CAN_VersionInfo(version);
    // Only the first line of the driver's version text is shown.
    if (char* newline = std::strchr(version, '\n'))
        *newline = '\0';
    InfoLine(" CAN driver version: %s\n\r", version);
    return true;
}

bool Connect(const std::string& name)
{
    HCANNET net = 0;
    if (CAN_ConnectToNet(Getclient_handle(), name.c_str(), &net) != CAN_ERR_OK) {
        InfoLine(" The net '%s' wasn't sucessfully connected\n\r", name.c_str());
        return false;
    }
    InfoLine(" The net '%s' was sucessfully connected\n\r", name.c_str());
    // The net handle and act_net_name change only after a successful connect.
    Setnet_handle(net);
    act_net_name = name;
    return true;
}

bool OpenFilter(uint32_t id)
{
    if (RegisterOneIdentifier(id) != CAN_ERR_OK) {
        InfoLine(" The CAN filter for ID 0x%03x  failed\n\r", id);
        return false;
    }
    InfoLine(" The CAN filter for ID 0x%03x was sucessfully opened\n\r", id);
    return true;
}

void SetClientOption(uint16_t param, const char* done, const char* failed)
{
    InfoLine("%s", CAN_SetClientParam(Getclient_handle(), param, 1) == CAN_ERR_OK ? done : failed);
}

}  // namespace

uint32_t RegisterOneIdentifier(uint32_t id)
{
    // The same message is passed as both bounds of the range, so exactly one standard identifier
    // is registered.
    CanMsg msg;
    msg.id = id;
    msg.msgtype = CAN_MSGTYPE_STANDARD;
    return CAN_RegisterMsg(Getclient_handle(), Getnet_handle(), &msg, &msg);
}

int InitializeCanHardware()
{
    // Any selection failure, including an unknown kind, gives code 2 before a client exists.
    if (!SelectAdapter())
        return kCanSetupAdapterProblem;
    if (!RegisterClient())
        return kCanSetupNoClient;

    const HCANHW hw = Gethw_handle();
    // hw 0 here means the "none" kind was configured.
    const std::optional<std::string> net = hw == 0 ? FindNamedNet() : FindAdapterNet(hw);
    // A missing net gives code 3 in named-net mode and code 2 in adapter mode.
    if (!net)
        return hw == 0 ? kCanSetupNetProblem : kCanSetupAdapterProblem;
    if (!Connect(*net))
        return kCanSetupNetProblem;

    // Requested before any filter opens; if it fails, setup only logs the failure and goes on.
    SetClientOption(CAN_PARAM_EXACT_FILTER, " The 'exact CAN filter' feature was sucessfully activated\n\r",
                    " The 'exact CAN filter' feature wasn't sucessfully activated\n\r");
    // ulCanRxMessageIds ends up holding the last identifier opened. If a filter fails, the loop
    // returns code 4 and the variable keeps the previous identifier.
    for (unsigned i = 0; i < kNumCanRxMsgs; ++i) {
        unsigned id = 0;
        SetupGetRxMessageId(i, &id);
        if (!OpenFilter(id))
            return kCanSetupFilterFailed;
        ulCanRxMessageIds = id;
    }
    // Makes the program's own transmissions arrive too; the receive routing drops them as
    // OwnFrame. A failure is only logged.
    SetClientOption(CAN_PARAM_SELF_RECEIVE, " Receiving of TX messages was enabled\n\r",
                    " Receiving of TX messages could not be enabled\n\r");
    // Only transmit identifier 0 is used. It is published before its filter opens, so it is set
    // even when code 4 follows.
    unsigned tx = 0;
    SetupGetTxMessageId(0, &tx);
    ulCanTxMessageIds = tx;
    if (!OpenFilter(tx))
        return kCanSetupFilterFailed;

    // Reached only when every earlier step succeeded.
    CAN_ResetClient(Getclient_handle());
    CAN_ResetHardware(hw);
    return kCanSetupOk;
}
