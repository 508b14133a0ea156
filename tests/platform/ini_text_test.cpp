// Escapes, the split of long values and the number and boolean texts.
#include <gtest/gtest.h>

#include "platform/ini_text.h"

namespace {

TEST(IniEscape, WritesEveryEscapeOfTheFormat)
{
    EXPECT_EQ(IniEscape("a\"b\\c\td\ne\rf"), "a\\\"b\\\\c\\td\\ne\\rf");
    EXPECT_EQ(IniEscape(std::string("\x01\x1f\x7f", 3)), "\\x01\\x1f\\x7f");
    EXPECT_EQ(IniEscape(std::string("nul\0end", 7)), "nul\\x00end");
    EXPECT_EQ(IniEscape("Grüße"), "Grüße");  // multi-byte characters copied
}

TEST(IniEscape, EveryByteSurvivesEscapingAndUnescaping)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const std::string escaped = IniEscape(all);
    for (const char c : escaped) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "raw control character " << int(byte);
    }
    EXPECT_EQ(IniUnescape(escaped), all);
}

TEST(IniUnescape, KeepsMalformedEscapesAsWritten)
{
    const struct {
        const char* escaped;
        const char* text;
    } cases[] = {
        {"back\\q", "back\\q"},       {"ends in \\", "ends in \\"},
        {"short \\x4", "short \\x4"}, {"not hex \\xg1", "not hex \\xg1"},
        {"upper \\x4A", "upper J"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniUnescape(c.escaped), c.text) << c.escaped;
}

// Split pieces, given as their lengths, for texts around the 80-byte line limit.
TEST(IniSplitValue, CutsAtEightyBytesButNeverInsideAnEscapeOrCharacter)
{
    const std::string a79(79, 'a');
    const struct {
        std::string escaped;
        std::vector<size_t> piece_lengths;
    } cases[] = {
        {std::string(80, 'a'), {80}},
        {std::string(81, 'a'), {80, 1}},
        {std::string(160, 'a'), {80, 80}},
        {std::string(161, 'a'), {80, 80, 1}},
        {a79 + "\\\"", {79, 2}},   // escaped quote across the limit
        {a79 + "\\x01", {79, 4}},  // hex escape across the limit
        {a79 + "ü", {79, 2}},      // two-byte character across the limit
        {a79 + "€b", {79, 4}},     // three-byte character across the limit
        {a79 + "\xC3", {80}},      // a lone lead byte is a byte like any other
    };
    for (const auto& c : cases) {
        const std::vector<std::string> pieces = IniSplitValue(c.escaped);
        std::vector<size_t> lengths;
        std::string joined;
        for (const auto& piece : pieces) {
            lengths.push_back(piece.size());
            joined += piece;
        }
        EXPECT_EQ(lengths, c.piece_lengths) << c.escaped;
        EXPECT_EQ(joined, c.escaped);
    }
}

TEST(IniParse, ReadsWholeNumbersAndBooleansOnly)
{
    EXPECT_EQ(IniParseInt(" -42 "), -42);
    EXPECT_EQ(IniParseInt("2147483647"), 2147483647);
    EXPECT_EQ(IniParseInt("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(IniParseInt("0010"), 10);  // leading zeros are not octal
    EXPECT_EQ(IniParseUInt("4294967295"), 4294967295u);
    EXPECT_EQ(IniParseBool(" tRUE "), true);
    EXPECT_EQ(IniParseBool("FALSE"), false);

    for (const char* bad : {"", "12x", "x12", "1 2", "2147483648", "-2147483649", "1.5", "--1", "+1"})
        EXPECT_FALSE(IniParseInt(bad).has_value()) << bad;
    for (const char* bad : {"-1", "-0", "4294967296", "+"})
        EXPECT_FALSE(IniParseUInt(bad).has_value()) << bad;
    for (const char* bad : {"", "1", "yes", "Truee"})
        EXPECT_FALSE(IniParseBool(bad).has_value()) << bad;
}

// Identifiers and bit-timing codes put into the settings file by hand are
// usually hexadecimal: "CAN_Rx_Msg_ID_PARAM_RX = 0x101" must not count as missing.
TEST(IniParse, ReadsHexadecimalAfterZeroX)
{
    EXPECT_EQ(IniParseUInt("0x101"), 0x101u);
    EXPECT_EQ(IniParseUInt(" 0X001C "), 0x1Cu);
    EXPECT_EQ(IniParseUInt("0xFFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(IniParseInt("0x7fffffff"), 0x7FFFFFFF);
    EXPECT_EQ(IniParseInt("-0x10"), -16);
    EXPECT_EQ(IniParseInt("-0x80000000"), -2147483647 - 1);

    for (const char* bad : {"0x", "0xg1", "0x-1", "0x+1", "0x1 2", "0x100000000", "x101", "-0x1"})
        EXPECT_FALSE(IniParseUInt(bad).has_value()) << bad;
    for (const char* bad : {"0x80000000", "-0x80000001", "0x", "- 0x1"})
        EXPECT_FALSE(IniParseInt(bad).has_value()) << bad;
}

TEST(IniNames, CompareWithoutCaseAndSurroundingBlanks)
{
    EXPECT_TRUE(IniNameEquals("  CanNetName\t", "cannetname"));
    EXPECT_FALSE(IniNameEquals("CanNet Name", "CanNetName"));
    EXPECT_TRUE(IniNameLess("config000", "ConfigSet"));
    EXPECT_TRUE(IniNameLess("Config002", "configset"));
    EXPECT_FALSE(IniNameLess("ABC", "abc"));
}

}  // namespace
