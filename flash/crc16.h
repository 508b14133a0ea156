#pragma once
// CRC-16 of the flash image, the same CRC the device reports for its flash:
// polynomial 0x1021, initial value 0xFFFF, most significant bit first, no final XOR.
#include <cstddef>
#include <cstdint>

// One table step: the CRC after `byte`.
std::uint16_t crc16_update(std::uint16_t crc, std::uint8_t byte);

// CRC of `length` bytes starting at `data`.
std::uint16_t crc16_CalculateCrc(const std::uint8_t* data, std::size_t length);
