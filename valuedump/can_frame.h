#pragma once
// The frame record that ValueDump and its CAN access classes exchange.
#include <cstdint>

struct CanFrame {
    uint16_t identifier = 0;  // 11-bit CAN identifier
    uint8_t length = 0;       // 0..8
    uint8_t data[8] = {};     // the first `length` bytes are valid
    uint32_t time = 0;        // receive time in milliseconds, set by Read
};
