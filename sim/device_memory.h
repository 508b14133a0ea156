#pragma once
// The part of the device's address space that table reads can see: a few
// separate regions (identification text, error log, described tables, blocks
// given on the command line). Everything else reads as "No Access".
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

class DeviceMemory {
public:
    // Adds a region; where it overlaps an earlier one, the earlier one wins.
    void place(uint32_t address, std::vector<uint8_t> bytes);

    // The bytes from address to the end of the region that holds the whole
    // range [address, address + length); empty when no region does.
    std::span<const uint8_t> find(uint32_t address, uint32_t length) const;

private:
    struct Region {
        uint32_t address;
        std::vector<uint8_t> bytes;
    };
    std::vector<Region> regions_;
};

}  // namespace sim
