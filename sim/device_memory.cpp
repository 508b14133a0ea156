/*
 * Stores the placed byte regions in order; a lookup returns the first region that holds the whole
 * requested range.
 */
#include "sim/device_memory.h"

namespace sim {

void DeviceMemory::place(uint32_t address, std::vector<uint8_t> bytes)
{
    if (!bytes.empty())
        regions_.push_back({address, std::move(bytes)});
}

std::span<const uint8_t> DeviceMemory::find(uint32_t address, uint32_t length) const
{
    for (const Region& region : regions_) {
        if (address < region.address)
            continue;
        // The 64-bit offset keeps offset plus length from wrapping around.
        const uint64_t offset = address - region.address;
        if (offset + length <= region.bytes.size())
            return std::span<const uint8_t>(region.bytes).subspan(offset);
    }
    return {};
}

}  // namespace sim
