#pragma once
// The CAN-Status group: always the last group of stMdfGroups. It records the
// driver's status bits and the length and identifier of undescribed frames.
#include "device/device_records.h"

#include <array>

extern const std::array<MdfSignal, 10> stCAN_STATUS_GROUP_Signals;

constexpr int kCanStatusRecordSize = 8;

// The CAN-Status group with the given 1-based record id.
MdfGroup MakeCanStatusGroup(uint8_t recordId);
