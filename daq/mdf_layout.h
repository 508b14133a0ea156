#pragma once
// Sizes and field offsets of the MDF 3.10 blocks this writer produces, and the
// little-endian field access shared by the writer and the record-count rebuild.
#include <cstdint>
#include <cstring>

// Block sizes.
constexpr uint32_t kMdfIdBlockSize = 64;
constexpr uint32_t kMdfHdBlockSize = 164;
constexpr uint32_t kMdfDgBlockSize = 24;
constexpr uint32_t kMdfCgBlockSize = 26;
constexpr uint32_t kMdfCnBlockSize = 228;
constexpr uint32_t kMdfCcBlockSize = 62;
constexpr uint32_t kMdfTxHeaderSize = 4;

// Where the blocks of fixed position lie.
constexpr uint32_t kMdfHdOffset = kMdfIdBlockSize;
constexpr uint32_t kMdfTxOffset = kMdfHdOffset + kMdfHdBlockSize;

// Fields the record-count rebuild reads or patches.
constexpr uint32_t kMdfHdFirstDg = 4;
constexpr uint32_t kMdfDgFirstCg = 8;
constexpr uint32_t kMdfDgDataRecords = 16;
constexpr uint32_t kMdfDgGroupCount = 20;
constexpr uint32_t kMdfCgNext = 4;
constexpr uint32_t kMdfCgRecordId = 16;
constexpr uint32_t kMdfCgRecordSize = 20;
constexpr uint32_t kMdfCgRecordCount = 22;

// A data record: one record-ID byte, then the group's record (time and payload).
constexpr uint32_t kMdfRecordIdSize = 1;
constexpr uint32_t kMdfTimeSize = 4;
constexpr uint32_t kMdfMaxRecordSize = kMdfRecordIdSize + kMdfTimeSize + 8;

inline void MdfPutU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline void MdfPutU32(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

inline void MdfPutF64(uint8_t* at, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    MdfPutU32(at, static_cast<uint32_t>(bits));
    MdfPutU32(at + 4, static_cast<uint32_t>(bits >> 32));
}

inline uint16_t MdfGetU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline uint32_t MdfGetU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
