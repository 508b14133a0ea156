/*
 * TimestampedOutputPath appends "_YYYYMMDD_hhmmss" for the given local time and then ".xml". Only
 * a lower-case ".xml" ending is replaced, so "/out/dump.XML" becomes
 * "/out/dump.XML_20130512_143001.xml".
 */
#include "valuedump/output_path.h"

#include <gtest/gtest.h>

#include "run_time.h"

TEST(OutputPath, AddsTheLocalTimeAndReplacesOnlyLowerCaseXml)
{
    const std::tm local = RunTime();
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
