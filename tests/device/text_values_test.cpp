/*
 * Tests the loader's text helpers. xmlConvValueToNumber reads a 32-bit integer in hex or decimal
 * and gives NO_NUMBER unless the whole text is one number. ConvTextToDouble reads only finite
 * numbers with a decimal point, whatever the locale. xmlReduceWhiteSpaceInComment replaces each
 * whitespace run in place by one blank. CutText shortens UTF-8 text to a byte limit without
 * splitting a character.
 */
#include "device/text_values.h"

#include <gtest/gtest.h>

namespace {
TEST(ConvValueToNumber, ConvertsHexDecimalAndRejectsTheRest)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Whitespace around the number and a 0X prefix are allowed. Hex takes any 32-bit pattern, so
    // 0xFFFFFFFF gives -1, while decimal stops at 2147483647. Wider values, inner blanks, a
    // doubled sign and a sign after 0x are all rejected.
    const Case cases[] = {
        {"0x1F", 31},
        {"31", 31},
        {"-5", -5},
        {"0X1f", 31},
        {" \t42\n", 42},
        {"+7", 7},
        {"0", 0},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"", NO_NUMBER},
        {"abc", NO_NUMBER},
        {"0x", NO_NUMBER},
        {"0x1G", NO_NUMBER},
        {"12abc", NO_NUMBER},
        {"1 2", NO_NUMBER},
        {"+-7", NO_NUMBER},
        {"--7", NO_NUMBER},
        {"0x-5", NO_NUMBER},
        {"0x100000000", NO_NUMBER},
        {"2147483648", NO_NUMBER},
        {"99999999999999999999", NO_NUMBER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xmlConvValueToNumber(c.text), c.expected) << "text: \"" << c.text << "\"";
}

TEST(ConvTextToDouble, ReadsFiniteNumbersInAnyLocale)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // A decimal comma is refused in any locale. nan, inf, the overflowing 1e999 and trailing
    // characters are refused too, while whitespace around the number is allowed.
    const Case cases[] = {
        {"-40.0", -40.0},
        {"0.1", 0.1},
        {" 1e3 ", 1000.0},
        {"+2.5", 2.5},
        {"7", 7.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        {"0.5x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvTextToDouble(c.text), c.expected) << "text: \"" << c.text << "\"";
}

TEST(ReduceWhiteSpaceInComment, TurnsEveryRunIntoOneBlank)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // A leading or trailing run becomes one blank rather than disappearing, and mixed runs such as
    // "\r\n\r\n\t" also become a single blank.
    const Case cases[] = {
        {"a\t\tb\n c", "a b c"},
        {"  leading", " leading"},
        {"trailing \r\n", "trailing "},
        {"\t", " "},
        {"", ""},
        {"already plain", "already plain"},
        {"x\r\n\r\n\ty", "x y"},
    };
    // The case is taken by value so the function can change c.text, and the original is kept for
    // the failure message.
    for (Case c : cases) {
        const std::string original = c.text;
        xmlReduceWhiteSpaceInComment(c.text);
        EXPECT_EQ(c.text, c.expected) << "text: \"" << original << "\"";
    }
}

TEST(CutText, KeepsAtMostTheLimitWithoutSplittingCharacters)
{
    // The limit counts bytes, and a text already within it is returned whole.
    EXPECT_EQ(CutText("abcdef", 4), "abcd");
    EXPECT_EQ(CutText("abc", 3), "abc");
    EXPECT_EQ(CutText("", 0), "");
    // "ä" is two bytes: a cut after its first byte drops the whole character.
    EXPECT_EQ(CutText("ab\xC3\xA4z", 3), "ab");
    EXPECT_EQ(CutText("ab\xC3\xA4z", 4), "ab\xC3\xA4");
    // A four-byte character cut after any of its bytes.
    const std::string emoji = "a\xF0\x9F\x98\x80";
    // After "a", each limit from 2 to 4 falls inside the four-byte character, so only "a" remains.
    for (size_t limit = 1; limit < 5; ++limit)
        EXPECT_EQ(CutText(emoji, limit), "a") << "limit " << limit;
    // Stray continuation bytes are not valid text; cut them plainly.
    EXPECT_EQ(CutText("\x80\x80\x80\x80\x80\x80", 5).size(), 5u);
}
}  // namespace
