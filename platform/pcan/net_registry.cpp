/*
 * Keeps the registry of nets as a text file in the driver state, read and written through a
 * RecordFile that pairs the path with parseNetRegistry and formatNetRegistry. Each lookup loads
 * and parses the whole file again. registerNet and the two removals go through updateRecords,
 * whose callback edits the parsed list and returns a result code. The checks for free numbers,
 * unique names and connected clients therefore run on the list as read inside that update. A net
 * that netIsActive reports as having clients cannot be removed, and it marks its adapter as
 * attached for findActiveNet.
 */
#include "platform/pcan/net_registry.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/pcan/connections.h"
#include "platform/pcan/pcan.h"
#include "platform/pcan/registry_text.h"
#include "platform/pcan/state_records.h"

namespace pcan {
namespace {

// Accepts "vdev:" followed by a number up to 255, or "if:" followed by at least one character. The
// interface name itself is not checked any further.
bool isAdapterIdentity(const std::string& text)
{
    unsigned long number = 0;
    if (text.rfind("vdev:", 0) == 0)
        return parseNumber(text.substr(5), 255, number);
    return text.rfind("if:", 0) == 0 && text.size() > 3;
}

RecordFile<NetEntry> netRegistryFile()
{
    return {netRegistryPath(), parseNetRegistry, formatNetRegistry};
}

// Shared by removeNet and removeNetNamed. Only the first net that matches is removed. On
// CAN_ERR_NETINUSE, detail names the net when the caller passed a detail string.
uint32_t removeNetWhere(const std::function<bool(const NetEntry&)>& which, std::string* detail)
{
    return updateRecords<NetEntry>(
        netRegistryFile(),
        [&](std::vector<NetEntry>& nets) {
            const auto found = std::find_if(nets.begin(), nets.end(), which);
            if (found == nets.end())
                return CAN_ERR_NONET;
            if (netIsActive(found->number)) {
                if (detail)
                    *detail = "net '" + found->name + "' still has connected clients";
                return CAN_ERR_NETINUSE;
            }
            nets.erase(found);
            return CAN_ERR_OK;
        },
        detail);
}

}  // namespace

// nets is cleared first, so a failed parse never leaves a mix of old and new entries. The callback
// returns false for the first bad or duplicate line and sets an error that names the line number.
bool parseNetRegistry(const std::string& text, std::vector<NetEntry>& nets, std::string* error)
{
    nets.clear();
    return forEachRecordLine(text, [&](const std::string& line, int line_number) {
        std::vector<std::string> fields;
        unsigned long number = 0, bitrate = 0;
        // The number must be 1..kMaxNets. The bit rate must start with "0x" and fit in 16 bits,
        // for example "0x001C". The family, the adapter identity and the name are each checked by
        // their own helper.
        const bool valid = splitRecord(line, 5, fields) && parseNumber(fields[0], kMaxNets, number) && number >= 1 &&
                           isFamily(fields[1]) && isAdapterIdentity(fields[2]) && fields[3].rfind("0x", 0) == 0 &&
                           parseNumber(fields[3], 0xFFFF, bitrate) && isPrintableName(fields[4], kMaxNetNameLength);
        // A line that repeats an earlier number or name makes the whole text invalid; it is not
        // skipped on its own.
        const bool duplicate = valid && std::any_of(nets.begin(), nets.end(), [&](const NetEntry& n) {
                                   return n.number == number || n.name == fields[4];
                               });
        if (!valid || duplicate) {
            if (error)
                *error = "line " + std::to_string(line_number) + " is no valid net: " + line;
            return false;
        }
        // Both casts fit, because the checks above bound the number by kMaxNets and the bit rate
        // by 0xFFFF.
        nets.push_back({static_cast<uint8_t>(number), fields[1], fields[2], static_cast<uint16_t>(bitrate), fields[4]});
        return true;
    });
}

std::string formatNetRegistry(const std::vector<NetEntry>& nets)
{
    // The header line starts with "#", which the registry format treats as a comment when the file
    // is read back.
    std::string text = "# NUMBER FAMILY ADAPTER BITRATE NAME\n";
    for (const NetEntry& n : nets) {
        char bitrate[8];
        // The prefix plus four hex digits take 6 characters, and with the terminator 8 bytes are
        // enough. For example, 0x1C is written as "0x001C".
        std::snprintf(bitrate, sizeof(bitrate), "0x%04X", n.bitrate);
        text += std::to_string(n.number) + " " + n.family + " " + n.adapter + " " + bitrate + " " + n.name + "\n";
    }
    return text;
}

uint32_t loadNets(std::vector<NetEntry>& nets, std::string* detail)
{
    return loadRecords(netRegistryFile(), nets, detail);
}

uint32_t findNet(const std::string& name, NetEntry& net, std::string* detail)
{
    std::vector<NetEntry> nets;
    if (const uint32_t result = loadNets(nets, detail))
        return result;
    for (const NetEntry& n : nets) {
        if (n.name == name) {
            net = n;
            return CAN_ERR_OK;
        }
    }
    return CAN_ERR_NONET;
}

// number stays 0 when no net on this adapter has connected clients, and that is still CAN_ERR_OK.
// Only a failed load is an error.
uint32_t findActiveNet(const std::string& family, const std::string& adapter, uint8_t& number, std::string* detail)
{
    number = 0;
    std::vector<NetEntry> nets;
    if (const uint32_t result = loadNets(nets, detail))
        return result;
    for (const NetEntry& n : nets) {
        if (n.family == family && n.adapter == adapter && netIsActive(n.number)) {
            number = n.number;
            break;
        }
    }
    return CAN_ERR_OK;
}

// The length test comes before isPrintableName, so a name of 20 characters gets
// CAN_ERR_NAMETOOLONG rather than CAN_ERR_ILLNAME. These checks run before the registry is
// touched.
uint32_t registerNet(NetEntry& net, std::string* detail)
{
    if (net.name.size() > kMaxNetNameLength)
        return CAN_ERR_NAMETOOLONG;
    if (!isPrintableName(net.name, kMaxNetNameLength))
        return CAN_ERR_ILLNAME;
    if (net.number > kMaxNets || !isFamily(net.family) || !isAdapterIdentity(net.adapter))
        return CAN_ERR_ILLPARAMVAL;
    return updateRecords<NetEntry>(
        netRegistryFile(),
        [&](std::vector<NetEntry>& nets) {
            if (nets.size() >= kMaxNets)
                return CAN_ERR_NETTABLEFULL;
            const auto taken = [&](uint8_t number) {
                return std::any_of(nets.begin(), nets.end(), [&](const NetEntry& n) { return n.number == number; });
            };
            // Number 0 asks for the lowest free number: with nets 1, 2 and 4 registered, it picks
            // 3. The table-full check above leaves at most 31 nets, so a free number of 32 or less
            // exists.
            if (net.number == 0) {
                net.number = 1;
                while (taken(net.number))
                    ++net.number;
            } else if (taken(net.number)) {
                return CAN_ERR_NETEXISTS;
            }
            if (std::any_of(nets.begin(), nets.end(), [&](const NetEntry& n) { return n.name == net.name; }))
                return CAN_ERR_NETNAMEEXISTS;
            nets.push_back(net);
            // Keeping the list sorted by number makes the file list its nets in ascending order.
            std::sort(nets.begin(), nets.end(),
                      [](const NetEntry& a, const NetEntry& b) { return a.number < b.number; });
            return CAN_ERR_OK;
        },
        detail);
}

uint32_t removeNet(uint8_t number, std::string* detail)
{
    return removeNetWhere([&](const NetEntry& n) { return n.number == number; }, detail);
}

uint32_t removeNetNamed(const std::string& name, std::string* detail)
{
    return removeNetWhere([&](const NetEntry& n) { return n.name == name; }, detail);
}

}  // namespace pcan
