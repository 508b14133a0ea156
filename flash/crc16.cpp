/*
 * Computes the flash CRC-16 a byte at a time, using a 256-entry table built at compile time.
 */
#include "flash/crc16.h"

#include <array>

namespace {

// Entry i is the CRC register after shifting i (in the high byte) through eight
// steps of the polynomial.
constexpr std::array<std::uint16_t, 256> MakeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> crc16_table = MakeCrc16Table();
// Checking two entries makes a changed generator fail the build.
static_assert(crc16_table[1] == 0x1021 && crc16_table[255] == 0x1EF0);

inline std::uint16_t Step(std::uint16_t crc, std::uint8_t byte)
{
    // The high byte of the register, XORed with the input byte, selects the entry; the low byte
    // moves up.
    return static_cast<std::uint16_t>(crc16_table[(crc >> 8) ^ byte] ^ (crc << 8));
}

}  // namespace

std::uint16_t crc16_update(std::uint16_t crc, std::uint8_t byte)
{
    // The caller supplies the running value; starting from 0xFFFF and feeding each byte gives the
    // same result as crc16_CalculateCrc.
    return Step(crc, byte);
}

std::uint16_t crc16_CalculateCrc(const std::uint8_t* data, std::size_t length)
{
    // A length of zero returns the initial 0xFFFF.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i)
        crc = Step(crc, data[i]);
    return crc;
}
