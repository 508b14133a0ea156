#pragma once
// Where one received data frame goes: the program's own transmission is
// dropped, the device's answer identifier goes to the parameter protocol (bit
// 7 of byte 0 set, eight bytes) or the flash protocol (bit 7 clear), any
// other identifier to the first described message of that identifier and
// length while the message window is on; what is left is unclaimed.
#include <cstdint>
#include <vector>

#include "device/device_records.h"
#include "platform/canframe/can_records.h"

enum class RxRoute { OwnFrame, ParamAnswer, WrongLength, FlashAnswer, MessageGroup, Unclaimed };

struct RxDecision {
    RxRoute route = RxRoute::Unclaimed;
    int group = -1;  // index into the groups for MessageGroup
};

// groups ends with the CAN-Status group, which never takes a frame.
RxDecision RouteFrame(const CanMsg& frame, uint32_t rxId, uint32_t txId, bool messageWindow,
                      const std::vector<MdfGroup>& groups);
