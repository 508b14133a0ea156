#include "sim/traffic.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

namespace {

using sim::CanMessageLayout;
using sim::TrafficGenerator;

CanMessageLayout littleEndianMessage()
{
    return {"status", 0x180, 8, false, {{0, 16, false}, {16, 16, false}, {32, 32, true}}};
}

TEST(SimTraffic, SignalsMoveInTheirBitsAndByteOrder)
{
    const vbus::Frame frame = TrafficGenerator::frameFor(littleEndianMessage(), 10);
    EXPECT_EQ(0x180u, frame.id);
    EXPECT_EQ(8, frame.len);
    // Signal n moves by n + 1: 10, 20, and the float 30 / 10 = 3.0.
    const uint32_t three = std::bit_cast<uint32_t>(3.0f);
    EXPECT_EQ((std::vector<uint8_t>{10, 0, 20, 0, uint8_t(three), uint8_t(three >> 8), uint8_t(three >> 16),
                                    uint8_t(three >> 24)}),
              std::vector<uint8_t>(frame.data, frame.data + 8));

    const CanMessageLayout big{"supply", 0x281, 4, true, {{16, 16, false}, {0, 8, false}}};
    const vbus::Frame reversed = TrafficGenerator::frameFor(big, 3);
    EXPECT_EQ(4, reversed.len);
    EXPECT_EQ((std::vector<uint8_t>{0, 3, 0, 6}), std::vector<uint8_t>(reversed.data, reversed.data + 4));

    // Bits past the frame or past 64 are dropped, never written out of bounds.
    const CanMessageLayout odd{"odd", 0x10, 2, false, {{60, 64, false}}};
    EXPECT_EQ(2, TrafficGenerator::frameFor(odd, 0xFFFF).len);
    // A layout longer than a frame gives a full frame, nothing beyond it.
    for (const bool big_endian : {false, true}) {
        const CanMessageLayout long_layout{"long", 0x11, 12, big_endian, {}};
        const vbus::Frame full = TrafficGenerator::frameFor(long_layout, 0x0102);
        EXPECT_EQ(8, full.len);
        EXPECT_EQ(big_endian ? 0x02 : 0x01, full.data[big_endian ? 7 : 1]);
    }
}

TEST(SimTraffic, KeepsTheRateTakingMessagesInTurn)
{
    const CanMessageLayout other{"other", 0x181, 2, false, {}};
    TrafficGenerator traffic({littleEndianMessage(), other}, 1000, 5000);
    std::vector<vbus::Frame> out;
    traffic.due(5000, out);
    EXPECT_EQ(1u, out.size());
    EXPECT_EQ(5001u, traffic.nextDueMs());
    traffic.due(5010, out);
    ASSERT_EQ(11u, out.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(i % 2 ? 0x181u : 0x180u, out[i].id);
    EXPECT_NE(out[1].data[0], out[3].data[0]);  // the payload changes from frame to frame

    // Far behind: the backlog is skipped, not sent in one burst.
    out.clear();
    traffic.due(60000, out);
    EXPECT_LE(out.size(), TrafficGenerator::kMaxBatch);
    EXPECT_GT(traffic.nextDueMs(), 60000u);
}

TEST(SimTraffic, UnlimitedRateHandsOutFullBatches)
{
    TrafficGenerator traffic({littleEndianMessage()}, 0, 0);
    std::vector<vbus::Frame> out;
    traffic.due(0, out);
    EXPECT_EQ(TrafficGenerator::kMaxBatch, out.size());
    EXPECT_EQ(0u, traffic.nextDueMs());
}

}  // namespace
