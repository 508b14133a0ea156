#pragma once
// The two checksums the device shares with the tool: the CRC-16 it reports
// for its flash and the CRC-32 that a login carries instead of the password.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

uint16_t flashCrc16(const uint8_t* data, size_t length);
uint32_t passwordCrc32(const std::string& password);

}  // namespace sim
