#pragma once
// Builds S-record lines (without line end) for the loader's tests and benchmark.
#include <cstdint>
#include <span>
#include <string>

// Address length in bytes of each record type S0..S9.
inline unsigned SRecordAddressLength(int type)
{
    static constexpr unsigned kLengths[10] = {2, 2, 3, 4, 2, 2, 3, 4, 3, 2};
    return kLengths[type];
}

inline void AppendHexByte(std::string& line, unsigned byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    line += kDigits[(byte >> 4) & 0xF];
    line += kDigits[byte & 0xF];
}

// "S", type, count, address, data, checksum (ones' complement of the sum of
// count, address and data bytes).
inline std::string SRecord(int type, std::uint32_t address, std::span<const std::uint8_t> data)
{
    const unsigned address_length = SRecordAddressLength(type);
    const unsigned count = address_length + static_cast<unsigned>(data.size()) + 1;
    // Appended, not "S" + ...: g++ 12 at -O3 takes that for an overlapping copy.
    std::string line(1, 'S');
    line += std::to_string(type);
    AppendHexByte(line, count);
    unsigned sum = count;
    for (unsigned i = address_length; i-- > 0;) {
        const unsigned byte = (address >> (8 * i)) & 0xFF;
        AppendHexByte(line, byte);
        sum += byte;
    }
    for (const std::uint8_t byte : data) {
        AppendHexByte(line, byte);
        sum += byte;
    }
    AppendHexByte(line, ~sum & 0xFF);
    return line;
}
