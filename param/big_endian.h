#pragma once
// Values on the CAN wire are big-endian: most significant byte first.
#include <cstdint>

// Writes the low `width` bytes (1..4) of value at bytes, most significant first.
inline void PutBigEndian(std::uint8_t* bytes, std::uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        bytes[i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

// Reads `width` bytes (1..4) at bytes, most significant first.
inline std::uint32_t GetBigEndian(const std::uint8_t* bytes, int width)
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}
