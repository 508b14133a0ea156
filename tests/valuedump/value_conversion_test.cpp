#include "valuedump/value_conversion.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

DumpParam Param(const char* type, uint32_t raw, const char* scale = "", const char* offset = "")
{
    DumpParam param;
    param.type = type;
    param.value = raw;
    param.scale = scale;
    param.offset = offset;
    param.status = "OK";
    return param;
}

}  // namespace

TEST(ValueConversion, ConvertsByDisplayType)
{
    const struct {
        DumpParam param;
        const char* text;
    } cases[] = {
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
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertDumpValue(c.param), c.text) << c.param.type << " " << c.param.value;
    }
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
