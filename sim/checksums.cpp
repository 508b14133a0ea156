/*
 * Two bit-at-a-time CRCs: a CRC-16 taken most-significant bit first with polynomial 0x1021 and
 * start value 0xFFFF, and the reflected CRC-32 with polynomial 0xEDB88320, start value all ones
 * and final inversion.
 */
#include "sim/checksums.h"

// Interim bit-wise versions until the shared table-driven ones are merged.
namespace sim {

uint16_t flashCrc16(const uint8_t* data, size_t length)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

uint32_t passwordCrc32(const std::string& password)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : password) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

}  // namespace sim
