/*
 * Builds the CAN-Status acquisition group from a fixed table of ten unsigned signals. Each status
 * flag takes one bit of bits 0 to 7, the unknown-message length takes bits 8 to 15 and its
 * identifier takes bits 16 to 31. MakeCanStatusGroup copies that table into a fresh group, so
 * changing one group's signals never touches the shared table.
 */
#include "device/can_status_group.h"

namespace {
MdfSignal StatusSignal(uint16_t startBit, uint16_t bitCount, const char* name)
{
    MdfSignal signal;
    signal.startBit = startBit;
    signal.bitCount = bitCount;
    signal.signalType = MDF_VALUE_UNSIGNED;
    signal.name = name;
    signal.comment = std::string("CAN_STATUS - ") + name;
    return signal;
}
}  // namespace

const std::array<MdfSignal, 10> stCAN_STATUS_GROUP_Signals = {
    StatusSignal(0, 1, "ERR_XMTFULL"),
    StatusSignal(1, 1, "ERR_OVERRUN"),
    StatusSignal(2, 1, "ERR_BUSLIGHT"),
    StatusSignal(3, 1, "ERR_BUSHEAVY"),
    StatusSignal(4, 1, "ERR_BUSOFF"),
    StatusSignal(5, 1, "ERR_QRCVEMPTY"),
    StatusSignal(6, 1, "ERR_QOVERRUN"),
    StatusSignal(7, 1, "ERR_QXMTFULL"),
    StatusSignal(8, 8, "CAN_STATUS_UnknownMsgLEN"),
    StatusSignal(16, 16, "CAN_STATUS_UnknownMsgID"),
};

MdfGroup MakeCanStatusGroup(uint8_t recordId)
{
    MdfGroup group;
    group.name = "CAN-Status";
    group.recordSize = kCanStatusRecordSize;
    group.writer = MdfRecordWriter::CanStatus;
    group.signals.assign(stCAN_STATUS_GROUP_Signals.begin(), stCAN_STATUS_GROUP_Signals.end());
    group.recordId = recordId;
    return group;
}
