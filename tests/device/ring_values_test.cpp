/*
 * Round-trips the two text formats of ring items. A custom parameter value is five "; "-separated
 * fields (nr, type, access, offset, scale), with the doubles written to six decimal places. A
 * table entry is four integer fields (elementCode, address, size, flags). Parsing refuses the
 * "empty" placeholder, a wrong number of fields, and empty or non-numeric fields.
 */
#include "device/ring_values.h"

#include <gtest/gtest.h>

namespace {
TEST(CustParamValue, IsWrittenInTheRingFormatAndReadBack)
{
    const CustParamValue param{272, 10, 3, -40.0, 0.1};
    const std::string text = FormatCustParamValue(param);
    // The integers are written plainly and each double gets six decimal places.
    EXPECT_EQ(text, "272; 10; 3; -40.000000; 0.100000");

    const auto back = ParseCustParamValue(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->nr, 272);
    EXPECT_EQ(back->type, 10);
    EXPECT_EQ(back->access, 3);
    EXPECT_DOUBLE_EQ(back->offset, -40.0);
    EXPECT_DOUBLE_EQ(back->scale, 0.1);
}

TEST(CustParamValue, HugeValuesDoNotOverrunTheText)
{
    // In fixed notation ±1.7e308 has over 300 digits, so the text has to grow past 600 characters
    // and still parse back rather than be cut short.
    const std::string text = FormatCustParamValue({1, 10, 1, -1.7e308, 1.7e308});
    EXPECT_GT(text.size(), 600u);
    const auto back = ParseCustParamValue(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_DOUBLE_EQ(back->scale, 1.7e308);
}

TEST(RingValues, MalformedTextsAreRefused)
{
    // Each of these lacks a field, has a non-numeric or empty field, has one field too many, or is
    // the placeholder.
    for (const char* text : {"empty", "", "1; 2; 3; 4", "1; 2; 3; x; 5", "1; 2; 3; 4; 5; 6", "1;;3;4;5"})
        EXPECT_FALSE(ParseCustParamValue(text).has_value()) << text;
    for (const char* text : {"empty", "1; 2; 3", "1; 2; 3; 4; 5", "a; 2; 3; 4"})
        EXPECT_FALSE(ParseTableEntryValue(text).has_value()) << text;
}

TEST(TableEntryValue, IsWrittenInTheRingFormatAndReadBack)
{
    const std::string text = FormatTableEntryValue({4, 16, 17, 3});
    EXPECT_EQ(text, "4; 16; 17; 3");
    const auto back = ParseTableEntryValue(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->elementCode, 4);
    EXPECT_EQ(back->address, 16);
    EXPECT_EQ(back->size, 17);
    EXPECT_EQ(back->flags, 3);
    // The blanks after the semicolons are optional. The smallest 32-bit address is written as
    // -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    EXPECT_EQ(ParseTableEntryValue("1;-2147483648;64;0")->address, -2147483647 - 1);
}
}  // namespace
