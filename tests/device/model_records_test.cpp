/*
 * Checks the fixed CAN status record group and the text lines of the message list.
 * MakeCanStatusGroup builds an 8-byte record under the given record id with ten unsigned signals
 * that fill 32 bits without gaps. MsgListMessageLine shows a group's id, DLC, eight data columns
 * and receive count, and shows received bytes only up to the DLC and only once the count is above
 * zero.
 */
#include "device/can_status_group.h"
#include "device/msg_list_lines.h"

#include <gtest/gtest.h>

namespace {
TEST(CanStatusGroup, HasTheFixedLayoutAndSignals)
{
    // The argument becomes the record id; the CAN id and DLC stay 0.
    const MdfGroup group = MakeCanStatusGroup(3);
    EXPECT_EQ(group.name, "CAN-Status");
    EXPECT_EQ(group.canId, 0);
    EXPECT_EQ(group.dlc, 0);
    EXPECT_EQ(group.recordSize, 8);
    EXPECT_EQ(group.recordId, 3);
    EXPECT_EQ(group.writer, MdfRecordWriter::CanStatus);
    ASSERT_EQ(group.signals.size(), 10u);

    // Bit fields must tile the 32 bits of the status record without gaps.
    uint16_t nextBit = 0;
    // Each signal must start at the bit where the previous one ended, so after the loop nextBit
    // holds the total width.
    for (const MdfSignal& signal : group.signals) {
        EXPECT_EQ(signal.startBit, nextBit) << signal.name;
        nextBit = static_cast<uint16_t>(signal.startBit + signal.bitCount);
        EXPECT_EQ(signal.comment, "CAN_STATUS - " + signal.name);
        EXPECT_EQ(signal.signalType, MDF_VALUE_UNSIGNED);
        EXPECT_EQ(signal.unit, "");
        EXPECT_EQ(signal.offset, 0.0f);
        EXPECT_EQ(signal.factor, 1.0f);
    }
    EXPECT_EQ(nextBit, 32);
    EXPECT_EQ(group.signals[0].name, "ERR_XMTFULL");
    EXPECT_EQ(group.signals[8].name, "CAN_STATUS_UnknownMsgLEN");
    EXPECT_EQ(group.signals[9].name, "CAN_STATUS_UnknownMsgID");
}

TEST(MsgListLines, ShowIdDlcDataAndCount)
{
    // The header's columns line up with the message lines below.
    EXPECT_EQ(MsgListHeaderLine(), " ID    | DLC | DATA                                  | COUNT");

    MdfGroup group;
    group.canId = 0x180;
    group.dlc = 3;
    group.lastData = {0xAB, 0x01, 0xFF, 0x77};
    // With the receive count still 0, every data column shows "--", even though lastData holds
    // bytes.
    EXPECT_EQ(MsgListMessageLine(group),
              " 0x180 | 3   | -- | -- | -- | -- | -- | -- | -- | --"
              " |          0");

    // Only the first DLC bytes are shown, and only once a frame arrived.
    group.receiveCount = 12;
    // With DLC 3 only AB, 01 and FF appear, as two-digit upper-case hex; the fourth stored byte
    // 0x77 stays hidden.
    EXPECT_EQ(MsgListMessageLine(group),
              " 0x180 | 3   | AB | 01 | FF | -- | -- | -- | -- | --"
              " |         12");

    group.dlc = 8;
    group.canId = 0x7FF;
    group.lastData = {1, 2, 3, 4, 5, 6, 7, 8};
    // The id is shown with a 0x prefix and three upper-case hex digits, and a full DLC of 8 fills
    // every column.
    EXPECT_EQ(MsgListMessageLine(group),
              " 0x7FF | 8   | 01 | 02 | 03 | 04 | 05 | 06 | 07 | 08"
              " |         12");
}
}  // namespace
