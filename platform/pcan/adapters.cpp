/*
 * Builds one list of adapters per family from the stored virtual adapters and the SocketCAN
 * interfaces found in sysfs, ordered by hardware handle. The find functions take the first match
 * in that list. AdapterHandles::resolve binds handles to adapter identities in a per-family cache
 * guarded by its mutex, and clears the cache when the state directory changes.
 */
#include "platform/pcan/adapters.h"

#include <algorithm>

#include "platform/pcan/adapter_list.h"
#include "platform/pcan/pcan.h"
#include "platform/pcan/socketcan_sysfs.h"
#include "platform/pcan/virtual_bus.h"

namespace pcan {

std::string busKeyOf(const Adapter& adapter)
{
    // Virtual adapters on one bus share a key, the bus directory; a real interface is keyed by its
    // identity.
    return adapter.is_virtual ? vbus::busDirectory(adapter.bus) : adapter.identity;
}

uint32_t listAdapters(const std::string& family, std::vector<Adapter>& adapters, std::string* detail)
{
    adapters.clear();
    std::vector<VirtualAdapter> virtual_adapters;
    if (const uint32_t result = loadAdapterList(virtual_adapters, detail))
        return result;
    std::erase_if(virtual_adapters, [&](const VirtualAdapter& v) { return v.family != family; });
    for (const VirtualAdapter& v : virtual_adapters)
        adapters.push_back({v.family, "vdev:" + std::to_string(v.number), v.number, v.name, v.bus, true, v.handle});
    for (const CanInterface& c : findCanInterfaces(sysfsRoot())) {
        if (c.family != family)
            continue;
        // The interface takes its handle like a virtual adapter without one would.
        const uint8_t handle = lowestFreeHandle(virtual_adapters, family);
        virtual_adapters.push_back({family, 0, "", "", handle});
        adapters.push_back({c.family, "if:" + c.name, c.number, "SocketCAN " + c.name, c.name, false, handle});
    }
    // Handle 0 sorts as 17, after every real handle; the stable sort keeps virtual adapters ahead
    // of interfaces on equal keys.
    std::stable_sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) {
        return (a.handle == 0 ? kMaxHardware + 1 : a.handle) < (b.handle == 0 ? kMaxHardware + 1 : b.handle);
    });
    return CAN_ERR_OK;
}

namespace {

template <typename Match>
uint32_t findAdapterWhere(const std::string& family, Match match, Adapter& adapter, std::string* detail)
{
    std::vector<Adapter> adapters;
    if (const uint32_t result = listAdapters(family, adapters, detail))
        return result;
    // Because the list is sorted by handle, a number shared by a virtual adapter and an interface
    // finds the one with the lower handle.
    const auto found = std::find_if(adapters.begin(), adapters.end(), match);
    if (found == adapters.end())
        return CAN_ERR_HWMISSING;
    adapter = *found;
    return CAN_ERR_OK;
}

}  // namespace

uint32_t findAdapter(const std::string& family, const std::string& identity, Adapter& adapter, std::string* detail)
{
    return findAdapterWhere(
        family, [&](const Adapter& a) { return a.identity == identity; }, adapter, detail);
}

uint32_t findAdapterByNumber(const std::string& family, uint8_t number, Adapter& adapter, std::string* detail)
{
    return findAdapterWhere(
        family, [&](const Adapter& a) { return a.number == number; }, adapter, detail);
}

uint32_t AdapterHandles::resolve(const std::string& family, uint8_t hw, Adapter& adapter, std::string* detail)
{
    if (hw < 1 || hw > kMaxHardware)
        return CAN_ERR_ILLHW;
    std::vector<Adapter> adapters;
    if (const uint32_t result = listAdapters(family, adapters, detail))
        return result;

    std::lock_guard<std::mutex> lock(mutex_);
    if (state_directory_ != vbus::stateDirectory()) {
        state_directory_ = vbus::stateDirectory();
        bound_.clear();
    }
    auto& identities = bound_[family];
    // An identity is bound only to an empty slot and only if it holds no other slot. A binding
    // lasts while the state directory is unchanged, even if the list later moves that handle. An
    // empty slot, or a bound adapter that is gone, gives CAN_ERR_HWMISSING.
    for (const Adapter& a : adapters) {
        const bool bound = std::find(identities.begin() + 1, identities.end(), a.identity) != identities.end();
        if (a.handle != 0 && identities[a.handle].empty() && !bound)
            identities[a.handle] = a.identity;
    }
    const std::string& identity = identities[hw];
    const auto found = std::find_if(adapters.begin(), adapters.end(),
                                    [&](const Adapter& a) { return !identity.empty() && a.identity == identity; });
    if (found == adapters.end())
        return CAN_ERR_HWMISSING;
    adapter = *found;
    return CAN_ERR_OK;
}

}  // namespace pcan
