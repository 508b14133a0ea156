// pcan-netconfig list: adapters of both families, then nets.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/pcan/adapters.h"
#include "platform/pcan/connections.h"
#include "platform/pcan/net_registry.h"
#include "platform/pcan/pcan.h"
#include "platform/pcan/registry_text.h"
#include "tools/netconfig_commands.h"

namespace tools {
namespace {

// "pcan_usb 3" for a virtual adapter, "pcan_usb can0" for an interface.
std::string describeAdapter(const std::string& family, const std::string& identity)
{
    // Uses the text after the first colon. With no colon, npos + 1 wraps to 0 and the whole
    // identity is shown.
    const size_t colon = identity.find(':');
    return family + " " + identity.substr(colon + 1);
}

}  // namespace

int listAdaptersAndNets()
{
    std::string detail;
    std::vector<pcan::NetEntry> nets;
    // Nets are loaded first so the adapter table can show each adapter's net. A load failure is
    // reported only after the adapters are printed, and until then every NET cell shows '?'.
    const uint32_t nets_result = pcan::loadNets(nets, &detail);
    std::printf("Adapters:\n%-9s %-6s %-6s %-31s %-16s %s\n", "FAMILY", "HANDLE", "NUMBER", "NAME", "BUS/INTERFACE",
                "NET");
    std::vector<pcan::Adapter> all;
    for (const char* family : {pcan::kFamilyUsb, pcan::kFamilyPci}) {
        std::vector<pcan::Adapter> adapters;
        // A listing failure for either family ends the command at once, which can happen after the
        // first family's rows are already printed.
        if (const uint32_t result = pcan::listAdapters(family, adapters, &detail))
            return reportFailure(result, detail);
        // At most kMaxHardware adapters per family are shown, and only the adapters shown are
        // added to all.
        for (size_t i = 0; i < adapters.size() && i < pcan::kMaxHardware; ++i) {
            const pcan::Adapter& a = adapters[i];
            uint8_t net = 0;
            const bool known =
                nets_result == CAN_ERR_OK && pcan::findActiveNet(a.family, a.identity, net, nullptr) == 0;
            std::printf("%-9s %-6u %-6u %-31s %-16s %s\n", a.family.c_str(), a.handle, a.number, a.name.c_str(),
                        a.bus.c_str(), known ? std::to_string(net).c_str() : "?");
            all.push_back(a);
        }
    }
    std::printf("Nets:\n%-4s %-19s %-24s %s\n", "NET", "NAME", "ADAPTER", "BITRATE");
    if (nets_result != CAN_ERR_OK)
        return reportFailure(nets_result, detail);
    for (const pcan::NetEntry& n : nets) {
        bool present = false;
        // A net whose family and identity match none of the listed adapters is marked "(missing)".
        for (const pcan::Adapter& a : all)
            present |= a.family == n.family && a.identity == n.adapter;
        const std::string adapter = describeAdapter(n.family, n.adapter) + (present ? "" : " (missing)");
        std::printf("%-4u %-19s %-24s 0x%04X\n", n.number, n.name.c_str(), adapter.c_str(), n.bitrate);
    }
    // Transmit losses: frames each client wrote that were dropped for a full receiver.
    std::printf("Clients:\n%-4s %-14s %-19s %s\n", "NET", "CONNECTION", "NAME", "TX DROPPED");
    // Reached only when the nets loaded, so a net load failure also leaves out the client table.
    for (const pcan::ConnectedClient& c : pcan::connectedClients())
        std::printf("%-4u %-14s %-19s %llu\n", c.net, c.mark.c_str(), c.name.c_str(),
                    static_cast<unsigned long long>(c.transmit_drops));
    return 0;
}

}  // namespace tools
