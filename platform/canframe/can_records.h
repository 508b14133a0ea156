#pragma once
// Frame and time-stamp records exchanged with the CAN driver, the receive
// dispatcher and acquisition. The layouts are fixed (packed, little-endian
// host) because acquisition copies them byte for byte.
#include <cstdint>

#pragma pack(push, 1)

// One CAN frame as the driver reads, writes and registers it.
struct CanMsg {
    uint32_t id = 0;       // 11-bit identifiers in this system
    uint8_t msgtype = 0;   // CAN_MSGTYPE_STANDARD or CAN_MSGTYPE_STATUS
    uint8_t len = 0;       // 0..8
    uint8_t data[8] = {};  // status frames carry the status byte in data[3]
};

// Receive time: milliseconds, overflows of the millisecond counter, and a
// third field (microseconds within the millisecond) that callers carry along.
struct CanTimestamp {
    uint32_t millis = 0;
    uint16_t millis_overflow = 0;
    uint16_t micros = 0;
};

// Item of the receive queue: a frame followed by its receive time.
struct CanRxRecord {
    CanMsg msg;
    CanTimestamp ts;
};

#pragma pack(pop)

static_assert(sizeof(CanMsg) == 14, "CanMsg must be 14 packed bytes");
static_assert(sizeof(CanTimestamp) == 8, "CanTimestamp must be 8 bytes");
static_assert(sizeof(CanRxRecord) == 22, "CanRxRecord must be 22 packed bytes");

constexpr uint8_t CAN_MSGTYPE_STANDARD = 0x00;
constexpr uint8_t CAN_MSGTYPE_STATUS = 0x80;
// Message types of CanMsg besides CAN_MSGTYPE_STANDARD and CAN_MSGTYPE_STATUS.
constexpr uint8_t CAN_MSGTYPE_RTR = 0x01;       // remote request
constexpr uint8_t CAN_MSGTYPE_EXTENDED = 0x02;  // 29-bit identifier
