#include "flash/crc16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Crc16Case {
    std::string data;
    std::uint16_t crc;
};

const auto* Bytes(const std::string& text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

TEST(Crc16, KnownVectors)
{
    const Crc16Case cases[] = {
        {"123456789", 0x29B1},  // the catalogue's check value
        {"", 0xFFFF},           // nothing but the initial value
        {"abc", 0x514A},
        {"A", 0xB915},
        {"\xFF\x80\xFE", 0x16B6},          // bytes with the top bit set
        {std::string(256, '\0'), 0x41E8},  // every table index from a zero input
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crc16_CalculateCrc(Bytes(c.data), c.data.size()), c.crc) << "data of " << c.data.size() << " bytes";
    }
}

TEST(Crc16, BlankImageOfFourMebibytes)
{
    const std::vector<std::uint8_t> blank(0x400000, 0xFF);
    EXPECT_EQ(crc16_CalculateCrc(blank.data(), blank.size()), 0x1DA3);
}

TEST(Crc16, UpdateFromZeroGivesTheTableEntry)
{
    EXPECT_EQ(crc16_update(0, 1), 0x1021);
    EXPECT_EQ(crc16_update(0, 255), 0x1EF0);
    // The register shifts left: its high byte selects the entry, its low byte moves up.
    EXPECT_EQ(crc16_update(0x0134, 0), 0x1021 ^ 0x3400);
}

}  // namespace
