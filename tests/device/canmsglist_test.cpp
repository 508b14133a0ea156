// CAN messages, their signals and the CAN-Status group.
#include "loader_fixture.h"

#include "device/device_model.h"

namespace {
using CanMsgListTest = LoaderTest;

// Without a canmsglist element there are no groups, and the message window stays off.
TEST_F(CanMsgListTest, WithoutCanmsglistThereAreNoGroups)
{
    ASSERT_EQ(LoadBody("<header><device>D</device></header>"), 0);
    EXPECT_TRUE(model.mdfGroups.empty());
    EXPECT_EQ(model.NumCanMessages(), 0);
    EXPECT_EQ(model.msgWindowEnabled, 0);
    EXPECT_FALSE(ui.tabs.messageWindow);
}

// Even an empty list adds the CAN-Status group as record 1 and turns on the message window.
TEST_F(CanMsgListTest, EmptyListGivesOnlyTheStatusGroup)
{
    ASSERT_EQ(LoadBody("<canmsglist/>"), 0);
    ASSERT_EQ(model.NumCanMessages(), 1);
    ASSERT_EQ(model.mdfGroups.size(), 1u);
    EXPECT_EQ(model.mdfGroups[0].name, "CAN-Status");
    EXPECT_EQ(model.mdfGroups[0].recordId, 1);
    EXPECT_EQ(model.msgWindowEnabled, 1);
    EXPECT_TRUE(ui.tabs.messageWindow);
}

TEST_F(CanMsgListTest, MessageFieldsOutOfRangeAreDefaulted)
{
    struct Case {
        const char* children;
        uint16_t canId;
        uint8_t dlc;
        MdfRecordWriter writer;
    };
    // 0x7FF is the largest accepted CAN id and 0x800 falls back to 0. DLC 8 is accepted and 9
    // falls back to 0. A byteorder other than the two known names gives writer None.
    const Case cases[] = {
        {R"(<canid>0x7FF</canid><dlc>8</dlc><byteorder byteorder="BIG_ENDIAN"/>)", 0x7FF, 8,
         MdfRecordWriter::BigEndian},
        {R"(<canid>0x800</canid><dlc>9</dlc><byteorder byteorder="LITTLE_ENDIAN"/>)", 0, 0,
         MdfRecordWriter::LittleEndian},
        {R"(<canid>-5</canid><dlc>-1</dlc><byteorder byteorder="MIDDLE"/>)", 0, 0, MdfRecordWriter::None},
        {R"(<canid>0</canid><dlc>0</dlc><byteorder/>)", 0, 0, MdfRecordWriter::None},
        {"<canid>abc</canid><dlc>x</dlc>", 0, 0, MdfRecordWriter::None},
        {"", 0, 0, MdfRecordWriter::None},
    };
    std::string body = "<canmsglist>";
    for (const Case& c : cases)
        body += std::string("<canmsg>") + c.children + "</canmsg>";
    ASSERT_EQ(LoadBody(body + "</canmsglist>"), 0);

    // One group per message, then the CAN-Status group at the end.
    ASSERT_EQ(model.mdfGroups.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].children);
        const MdfGroup& group = model.mdfGroups[i];
        EXPECT_EQ(group.canId, cases[i].canId);
        EXPECT_EQ(group.dlc, cases[i].dlc);
        // Each record holds the DLC plus 4 bytes: DLC 8 gives 12, and a defaulted DLC of 0 gives
        // 4.
        EXPECT_EQ(group.recordSize, cases[i].dlc + 4);
        EXPECT_EQ(group.writer, cases[i].writer);
        // Record ids count from 1 in document order, including messages whose fields were
        // defaulted.
        EXPECT_EQ(group.recordId, i + 1);
        EXPECT_EQ(group.recordCount, 0);
        EXPECT_EQ(group.receiveCount, 0);
    }
    // CAN-Status takes the next id, 7.
    EXPECT_EQ(model.mdfGroups.back().recordId, std::size(cases) + 1);
    // A message without byteorder has no writer and prints nothing.
    EXPECT_EQ(debugOutput, "ADD Message: Invalid byteorder (MIDDLE)\nADD Message: Invalid byteorder ()\n");
}

TEST_F(CanMsgListTest, SignalsAreReadWithTheirDefaults)
{
    const std::string longText(300, 's');
    // The message has a comment element too, which adds no diagnostic.
    ASSERT_EQ(LoadBody("<canmsglist><canmsg><name>M</name><comment>not kept</comment>"
                       R"(<signal><name>a</name><sigtype type="MDF_VALUE_FLOAT"/><startbit>32</startbit>)"
                       "<nbits>32</nbits><unit>V</unit><offset>1.5</offset><factor>0.5</factor>"
                       "<comment>x\ty</comment></signal>"
                       R"(<signal><name>b</name><sigtype type="DOUBLE"/><startbit>65</startbit>)"
                       "<nbits>-1</nbits><factor>none</factor></signal>"
                       "<signal><name>" +
                       longText + "</name><unit>" + longText + "</unit><comment>" + longText +
                       "</comment></signal>"
                       "<frame/></canmsg></canmsglist>"),
              0);
    const auto& signals = model.mdfGroups.at(0).signals;
    ASSERT_EQ(signals.size(), 3u);
    EXPECT_EQ(signals[0].signalType, MDF_VALUE_FLOAT);
    EXPECT_EQ(signals[0].startBit, 32);
    EXPECT_EQ(signals[0].bitCount, 32);
    EXPECT_EQ(signals[0].unit, "V");
    EXPECT_FLOAT_EQ(signals[0].offset, 1.5f);
    EXPECT_FLOAT_EQ(signals[0].factor, 0.5f);
    // The tab in the comment becomes a space.
    EXPECT_EQ(signals[0].comment, "x y");

    // "DOUBLE" is not a known sigtype name, so the signal stays unsigned and one "Invalid
    // Attribute" line is logged.
    EXPECT_EQ(signals[1].signalType, MDF_VALUE_UNSIGNED);
    // Start bit 65 and bit count -1 are rejected as 0, and a factor that does not parse stays 1.0.
    EXPECT_EQ(signals[1].startBit, 0);
    EXPECT_EQ(signals[1].bitCount, 0);
    EXPECT_FLOAT_EQ(signals[1].offset, 0.0f);
    EXPECT_FLOAT_EQ(signals[1].factor, 1.0f);

    // The 300-character texts are cut to each field's own maximum.
    EXPECT_EQ(signals[2].name.size(), kSignalNameMax);
    EXPECT_EQ(signals[2].unit.size(), kSignalUnitMax);
    EXPECT_EQ(signals[2].comment.size(), kCommentMax);
    EXPECT_EQ(debugOutput, "ADD Signal: Invalid Attribute\nunknown Tag <frame>\n");
}

TEST_F(CanMsgListTest, RecordIdsStayWithinOneByte)
{
    std::string body = "<canmsglist>";
    // 256 messages, one more than fits beside CAN-Status.
    for (int i = 0; i < 256; ++i)
        body += "<canmsg><name>m" + std::to_string(i) + "</name><canid>" + std::to_string(i) + "</canid></canmsg>";
    ASSERT_EQ(LoadBody(body + "<other/></canmsglist>"), 0);
    // Record ids fit in one byte: 254 messages take ids 1 to 254, CAN-Status takes 255, and m254
    // and m255 are logged and dropped.
    ASSERT_EQ(model.NumCanMessages(), 255);
    EXPECT_EQ(model.mdfGroups[253].name, "m253");
    EXPECT_EQ(model.mdfGroups.back().name, "CAN-Status");
    EXPECT_EQ(model.mdfGroups.back().recordId, 255);
    EXPECT_EQ(debugOutput,
              "ADD Message: Too many messages (m254)\n"
              "ADD Message: Too many messages (m255)\n"
              "unknown Tag <other>\n");
}

TEST_F(CanMsgListTest, ASecondListReplacesTheFirst)
{
    // The second list is meant to discard both messages of the first, including the nameless one.
    ASSERT_EQ(LoadBody("<canmsglist><canmsg><name>a</name></canmsg><canmsg/></canmsglist>"
                       "<canmsglist><canmsg><name>b</name></canmsg></canmsglist>"),
              0);
    // Message b plus CAN-Status, which gets record id 2.
    ASSERT_EQ(model.NumCanMessages(), 2);
    EXPECT_EQ(model.mdfGroups[0].name, "b");
    EXPECT_EQ(model.mdfGroups[1].recordId, 2);
}
}  // namespace
