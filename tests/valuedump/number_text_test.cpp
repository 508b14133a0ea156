/*
 * Checks three text parsers against tables of texts and expected values: CAN identifiers,
 * parameter numbers and hex values.
 */
#include "valuedump/number_text.h"

#include <gtest/gtest.h>

// Hex is read with or without 0x or 0X and stops at the first character that does not fit. "401"
// is 0x401, and "x12" gives 0 because a lone x ends the number.
TEST(CanIdArgument, TakesHexDigitsUpToTheFirstOtherCharacter)
{
    const struct {
        const char* text;
        uint32_t id;
    } cases[] = {
        {"0x6c2", 0x6C2}, {"0X6C2", 0x6C2}, {"6C2", 0x6C2},    {"6c2z", 0x6C2}, {"x12", 0},
        {"", 0},          {"0x", 0},        {"0x400 ", 0x400}, {"401", 0x401},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCanIdArgument(c.text), c.id) << c.text;
    }
}

// The result keeps the low 16 bits: "70000" gives 70000 - 65536 = 4464, "-5" gives 65531, and
// "0x100000000" gives 0.
TEST(ParamNumber, ReadAsTheLoaderReadsNumbersUpToTheFirstUnfitCharacterCutTo16Bits)
{
    const struct {
        const char* text;
        uint16_t number;
    } cases[] = {
        {"0x0010", 16},
        {"16", 16},
        {"  16", 16},
        {"16abc", 16},
        {"0x40FF", 0x40FF},
        // The loader reads "0X10" as 16; ValueDump must ask for the same parameter.
        {"0X10", 16},
        {"\t0X1f\n", 31},
        {"", 0},
        {"70000", static_cast<uint16_t>(70000)},
        {"0x1G", 1},
        {"0x", 0},
        {"+7", 7},
        {"+-7", 0},
        {"-5", static_cast<uint16_t>(-5)},
        {"0x100000000", 0},
        {"abc", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseParamNumber(c.text), c.number) << c.text;
    }
}

// Hex with or without 0x; an empty text or one that is not hex gives 0.
TEST(ValueHexText, ReadsHexWithOrWithoutPrefix)
{
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"1f", 0x1F}, {"0x0000001F", 0x1F}, {"", 0}, {"zz", 0}, {"FFFFFFFF", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseValueHex(c.text), c.value) << c.text;
    }
}
