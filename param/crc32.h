#pragma once
// CRC-32 of a password: the login sends this CRC, never the password itself.
#include <cstdint>

// CRC-32 (the CRC of IEEE 802.3 and zlib) of the bytes of a zero-terminated
// text, the terminator excluded.
std::uint32_t BuildCrc32FromString(const char* text);
