// The receive count and last data of a message group, counted by the receive
// dispatcher while the message window reads them. Meant to run under
// ThreadSanitizer too (scripts/test --tsan).
#include "device/device_records.h"
#include "device/msg_list_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

namespace {
// Frame k carries k in its first four bytes and ~k in the last four, so that
// a mix of two frames shows.
std::array<uint8_t, 8> FrameData(uint32_t k)
{
    const uint32_t words[2] = {k, ~k};
    std::array<uint8_t, 8> data;
    std::memcpy(data.data(), words, sizeof words);
    return data;
}

TEST(GroupCounters, TheDisplayReadsWholeFramesAndNeverACountAheadOfTheData)
{
    constexpr int kFrames = 20000;
    std::vector<MdfGroup> groups(1);
    groups[0].dlc = 8;
    const size_t lineLength = MsgListMessageLine(groups[0]).size();
    std::thread dispatcher([&groups] {
        for (int k = 1; k <= kFrames; ++k)
            CountReceivedFrame(groups[0], FrameData(static_cast<uint32_t>(k)));
    });
    int count = 0;
    while (count < kFrames) {
        count = groups[0].receiveCount;
        const std::array<uint8_t, 8> data = groups[0].lastData;
        uint32_t words[2];
        std::memcpy(words, data.data(), sizeof words);
        // Before the first frame the data are zero; after it, one whole frame.
        const bool initial = words[0] == 0 && words[1] == 0 && count == 0;
        ASSERT_TRUE(initial || words[1] == ~words[0]) << "torn data at count " << count;
        ASSERT_GE(words[0], static_cast<uint32_t>(count));
        // The display builds its line, and the model copies groups, meanwhile.
        const MdfGroup copy = groups[0];
        ASSERT_GE(static_cast<int>(copy.receiveCount), count);
        ASSERT_EQ(MsgListMessageLine(groups[0]).size(), lineLength);
    }
    dispatcher.join();
    EXPECT_EQ(groups[0].receiveCount, kFrames);
    EXPECT_EQ(groups[0].lastData.load(), FrameData(kFrames));
}
}  // namespace
