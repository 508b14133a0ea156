/*
 * Computes the standard reflected CRC-32 of a password text one byte at a time from a table built
 * at compile time.
 */
#include "param/crc32.h"

#include <array>

namespace {

// Table of the reflected polynomial 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrc32Table()
{
    std::array<std::uint32_t, 256> table{};
    // Each entry is the remainder of one byte value after eight shift-and-reduce steps, so the
    // main loop handles eight bits per lookup.
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrc32Table = MakeCrc32Table();

}  // namespace

std::uint32_t BuildCrc32FromString(const char* text)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char* c = text; *c != '\0'; ++c) {
        crc = (crc >> 8) ^ kCrc32Table[(crc ^ static_cast<unsigned char>(*c)) & 0xFF];
    }
    return crc ^ 0xFFFFFFFFu;
}
