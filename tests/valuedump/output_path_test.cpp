#include "valuedump/output_path.h"

#include <gtest/gtest.h>

TEST(OutputPath, AddsTheLocalTimeAndReplacesOnlyLowerCaseXml)
{
    std::tm local{};
    local.tm_year = 2013 - 1900;
    local.tm_mon = 4;
    local.tm_mday = 12;
    local.tm_hour = 14;
    local.tm_min = 30;
    local.tm_sec = 1;
    const struct {
        const char* destination;
        const char* path;
    } cases[] = {
        {"/out/dump.xml", "/out/dump_20130512_143001.xml"},
        {"/out/dump.XML", "/out/dump.XML_20130512_143001.xml"},
        {"dump", "dump_20130512_143001.xml"},
        {".xml", "_20130512_143001.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimestampedOutputPath(c.destination, local), c.path) << c.destination;
    }
}
