#pragma once
// The memory image of the device's whole flash address range (0 .. 0x3FFFFF).
// Loaded from a firmware file, then programmed block by block.
#include <cstddef>
#include <cstdint>
#include <vector>

class FlashImage {
public:
    static constexpr std::uint32_t kSize = 0x400000;
    // The value of an erased flash byte; blank blocks are not programmed.
    static constexpr std::uint8_t kErased = 0xFF;

    FlashImage();

    // Sets every byte to the erased state.
    void Erase();

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return kSize; }

private:
    std::vector<std::uint8_t> bytes_;
};
