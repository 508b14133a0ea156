// Net operations: parameters, registration and removal of nets.
#include <cstring>

#include "platform/pcan/driver.h"
#include "platform/pcan/net_registry.h"
#include "platform/pcan/param_buffer.h"

using namespace pcan;

namespace {

// Net numbers run from 1 to kMaxNets, so 0 is never a net.
bool isNetNumber(HCANNET net)
{
    return net >= 1 && net <= kMaxNets;
}

}  // namespace

uint32_t CAN_GetNetParam(HCANNET net, uint16_t param, void* buffer, uint16_t size)
{
    if (!isNetNumber(net))
        return CAN_ERR_ILLNET;
    if (!buffer)
        return CAN_ERR_ILLPARAMVAL;
    // The whole registry is read and scanned, and the first entry with the number answers.
    std::vector<NetEntry> nets;
    if (const uint32_t result = loadNets(nets, nullptr))
        return result;
    for (const NetEntry& entry : nets) {
        if (entry.number != net)
            continue;
        if (param == CAN_PARAM_NAME)
            return putText(buffer, size, entry.name, kMaxNetNameLength + 1);
        if (param == CAN_PARAM_NET_BITRATE)
            return putValue<uint16_t>(buffer, size, entry.bitrate);
        // A net that exists but is asked another parameter gives CAN_ERR_ILLPARAMTYPE, while a
        // number without an entry gives CAN_ERR_NONET.
        return CAN_ERR_ILLPARAMTYPE;
    }
    return CAN_ERR_NONET;
}

uint32_t CAN_RegisterNet(HCANNET net, const char* name, HCANHW hw, uint16_t bitrate)
{
    if (!isNetNumber(net))
        return CAN_ERR_ILLNET;
    if (!name)
        return CAN_ERR_ILLPARAMVAL;
    // strnlen looks at most one character past the limit, so an overlong name is rejected without
    // scanning it fully.
    if (::strnlen(name, kMaxNetNameLength + 1) > kMaxNetNameLength)
        return CAN_ERR_NAMETOOLONG;
    Adapter adapter;
    if (const uint32_t result = resolveHardware(hw, adapter))
        return result;
    // The entry stores the adapter's family and identity as resolveHardware found them, not the
    // handle.
    NetEntry entry{net, adapter.family, adapter.identity, bitrate, name};
    return registerNet(entry, nullptr);
}

uint32_t CAN_RemoveNet(HCANNET net)
{
    if (!isNetNumber(net))
        return CAN_ERR_ILLNET;
    return removeNet(net, nullptr);
}
