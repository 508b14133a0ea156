// The acquisition status line of the main panel.
#include "app/display_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(DaqSizeText, EachRangeHasItsFormat)
{
    // The cases sit on both sides of each boundary: 1024 changes the unit, below 100 units there
    // are two decimals and from 100 a whole number, so 102399 bytes is 100.00 kB but 102400 is 100
    // kB, and 5 GiB stays in MB.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 Bytes"},        {1023, "1023 Bytes"},          {1024, "1.00 kB"},    {102399, "100.00 kB"},
        {102400, "100 kB"},    {1048575, "1023 kB"},          {1048576, "1.00 MB"}, {104857599, "100.00 MB"},
        {104857600, "100 MB"}, {int64_t{5} << 30, "5120 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaqSizeText(c.bytes), c.text) << c.bytes;
}

TEST(DaqStatusText, ShowsElapsedTimeAndSize)
{
    // 3723004 ms is 1 h, 2 min, 3 s and 4 ms.
    EXPECT_EQ(DaqStatusText(3723004, 102400), "DAQ-time: 01:02:03.004   DAQ-file size: 100 kB");
    EXPECT_EQ(DaqStatusText(0, 0), "DAQ-time: 00:00:00.000   DAQ-file size: 0 Bytes");
}

}  // namespace
