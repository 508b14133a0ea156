#include "param/crc32.h"

#include <gtest/gtest.h>

namespace {

struct Crc32Case {
    const char* text;
    std::uint32_t crc;
};

TEST(Crc32, KnownVectors)
{
    const Crc32Case cases[] = {
        {"123456789", 0xCBF43926},  // the catalogue's check value
        {"", 0x00000000},           // an empty password still has a CRC
        {"a", 0xE8B7BE43},
        {"abc", 0x352441C2},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {"\xFF\x80\xFE", 0x205FAAAF},  // bytes with the top bit set
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildCrc32FromString(c.text), c.crc) << c.text;
}

TEST(Crc32, StopsAtTheTerminator)
{
    const char text[] = "abc\0def";
    EXPECT_EQ(BuildCrc32FromString(text), 0x352441C2u);
}

}  // namespace
