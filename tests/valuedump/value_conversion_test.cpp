#include "valuedump/value_conversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>

#include "decimal_comma_locale.h"

namespace {

DumpParam Param(const char* type, uint32_t raw, const std::string& scale = "", const std::string& offset = "")
{
    DumpParam param;
    param.type = type;
    param.value = raw;
    param.scale = scale;
    param.offset = offset;
    param.status = "OK";
    return param;
}

struct ConversionCase {
    DumpParam param;
    const char* text;
};

const ConversionCase kConversions[] = {
    {Param("INT_DEZ", 0xFFFFFFFF), "-1"},
    {Param("INT_DEZ", 0xFFFFFFFF, "0.5"), "2147483647"},
    {Param("INT_DEZ", 10, "-1.5"), "-15"},
    {Param("INT_DEZ", 7, "", "-10"), "-3"},
    {Param("UINT_DEZ", 0x80000000), "-2147483648"},
    {Param("UINT_HEX", 0x1F), "0x0000001F"},
    {Param("UINT_BIN", 5), "0b0000000000000101"},
    {Param("UINT_BIN", 0x12345), "0b10010001101000101"},
    {Param("FLOAT", std::bit_cast<uint32_t>(1.5f), "2", "1"), "4"},
    {Param("CONV_FLOAT", 3, "0.1"), "0.3"},
    {Param("CONV_FLOAT", 1234567), "1.23457e+06"},
    {Param("POINTER", 0xDEADBEEF), "0xDEADBEEF"},
    {Param("float", 3), "0x00000003"},
    // Absurd scales give a defined text instead of an undefined conversion.
    {Param("INT_DEZ", 1, "1e300"), "-1"},
    {Param("CONV_FLOAT", 1, "1e300"), "inf"},
};

// Scale and offset texts are read as strtod reads them in the "C" locale
// (shown through a raw value of 1, so the value text is the scale's).
const ConversionCase kNumberTexts[] = {
    {Param("CONV_FLOAT", 1, "2.5"), "2.5"},
    {Param("CONV_FLOAT", 1, " \t+2.5"), "2.5"},
    {Param("CONV_FLOAT", 1, "-0.125"), "-0.125"},
    {Param("CONV_FLOAT", 1, "1,5"), "1"},  // a decimal comma ends the number
    {Param("CONV_FLOAT", 1, "2.5 V"), "2.5"},
    {Param("CONV_FLOAT", 1, "1e-3"), "0.001"},
    {Param("CONV_FLOAT", 1, "0x1.8p1"), "3"},
    {Param("CONV_FLOAT", 1, "-0X10"), "-16"},
    {Param("CONV_FLOAT", 1, "0xg"), "0"},
    {Param("CONV_FLOAT", 1, "--5"), "0"},
    {Param("CONV_FLOAT", 1, "+-5"), "0"},
    {Param("CONV_FLOAT", 1, "0x-5"), "0"},
    {Param("CONV_FLOAT", 1, "volt"), "0"},
    {Param("CONV_FLOAT", 1, "-inf"), "-inf"},
    {Param("CONV_FLOAT", 1, "nan"), "nan"},
    // Beyond the range of a double: an infinity when too large, 0 when too small.
    {Param("CONV_FLOAT", 1, "1e400"), "inf"},
    {Param("CONV_FLOAT", 1, "-1e400"), "-inf"},
    {Param("CONV_FLOAT", 1, "1e-400"), "0"},
    {Param("CONV_FLOAT", 1, "0x1p-2000"), "0"},
    {Param("CONV_FLOAT", 1, "0." + std::string(400, '0') + "1"), "0"},
    {Param("CONV_FLOAT", 1, "1" + std::string(400, '0')), "inf"},
    {Param("CONV_FLOAT", 2, "0.25", "0.5"), "1"},
};

void ExpectConversions(const ConversionCase* first, const ConversionCase* last)
{
    for (const ConversionCase* c = first; c != last; ++c) {
        EXPECT_EQ(ConvertDumpValue(c->param), c->text)
            << c->param.type << " " << c->param.value << " scale " << c->param.scale;
    }
}

}  // namespace

TEST(ValueConversion, ConvertsByDisplayType)
{
    ExpectConversions(std::begin(kConversions), std::end(kConversions));
}

TEST(ValueConversion, ReadsScaleAndOffsetAsTheCLocaleDoes)
{
    ExpectConversions(std::begin(kNumberTexts), std::end(kNumberTexts));
}

// Once the windowed program's toolkit has set the locale from the
// environment, a decimal comma must change neither what is read nor what is
// written.
TEST(ValueConversion, DecimalCommaLocaleChangesNothing)
{
    const DecimalCommaLocale locale;
    if (!locale.Missing().empty()) {
        GTEST_SKIP() << locale.Missing();
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale is not in effect";

    ExpectConversions(std::begin(kConversions), std::end(kConversions));
    ExpectConversions(std::begin(kNumberTexts), std::end(kNumberTexts));
}

TEST(ValueConversion, ValueTextNamesTheReasonWhenNotRead)
{
    DumpParam param = Param("INT_DEZ", 5);
    EXPECT_EQ(DumpValueText(param), "5");
    param.status = "no access";
    EXPECT_EQ(DumpValueText(param), "no access");
    param.status = "";
    EXPECT_EQ(DumpValueText(param), "error");
}
