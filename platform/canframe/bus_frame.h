#pragma once
// A frame as it travels on a bus, and its 16-byte record on the wire in the
// layout of SocketCAN's can_frame: u32 identifier (little-endian, flags
// 0x80000000 extended, 0x40000000 remote, 0x20000000 error), length byte,
// three pad bytes, eight data bytes. Plain data, no I/O.
#include <cstddef>
#include <cstdint>

namespace vbus {

constexpr uint32_t kExtendedFlag = 0x80000000u;
constexpr uint32_t kRemoteFlag = 0x40000000u;
constexpr uint32_t kErrorFlag = 0x20000000u;
constexpr size_t kRecordSize = 16;

struct Frame {
    uint32_t id = 0;  // identifier with the flag bits above
    uint8_t len = 0;
    uint8_t data[8] = {};
};

// A status event: an error-flagged record whose data byte 3 is the status byte.
Frame makeStatusEvent(uint8_t status);

// Record layout on the wire.
void encodeRecord(const Frame& frame, uint8_t* record);
Frame decodeRecord(const uint8_t* record);

}  // namespace vbus
