#pragma once
// The texts the tool shows for status and trap frames of the parameter protocol.
#include <array>
#include <cstdint>

// Status texts by code 0..17; codes 7 to 15 have no text of their own.
extern const std::array<const char*, 18> CanDbgInfoString;
// Trap texts by operating-system error code 0..15; the last one stands for
// every higher code.
extern const std::array<const char*, 16> OsekStdErrorString;

// The text of a status code: its entry below 18, "unknown" from 18 on, so
// that "STAT: %s (%d)\n" prints either form.
const char* CanDbgStatusText(std::uint16_t code);
// The text of a trap code; codes above 15 read as entry 15.
const char* OsekTrapText(std::uint8_t code);
