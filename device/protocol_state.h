#pragma once
// Records of the parameter protocol's request state. The protocol owns the
// instances (stActualParam, stActualCustomParam, stCurrentTable); the receive
// dispatcher writes the answer before the state word.
#include <array>
#include <cstdint>

enum ParamState : int {
    PARAM_STATE_IDLE = 0,
    PARAM_STATE_WAITING = 1,
    PARAM_STATE_COMPLETE = 2,
    PARAM_STATE_NO_ACCESS = 3,      // device answered status 4
    PARAM_STATE_OUT_OF_ORDER = 4,   // table data arrived out of order
    PARAM_STATE_OUT_OF_RANGE = 5,   // device answered status 16
    PARAM_STATE_VALUE_CHANGED = 6,  // device answered status 17, value stored
    PARAM_STATE_HELLO = 256,        // a greeting arrived while waiting
};

struct ActualParam {
    int32_t value = 0;  // FLOAT parameters hold the IEEE bits
    double offset = 0.0;
    double scale = 0.0;
    int type = 0;
    int nr = 0;
    int access = 0;
    int state = PARAM_STATE_IDLE;
};

constexpr size_t kTableDataSize = 262144;

struct CurrentTable {
    std::array<uint8_t, kTableDataSize> data{};
    int elementCount = 0;
    int elementCode = 0;  // low four bits: bytes per element
    int state = PARAM_STATE_IDLE;
    int bytesReceived = 0;
};
