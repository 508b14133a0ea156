/*
 * Gives each test its own empty temporary folder, the example groups and a debug sink that appends
 * the writer's output to debugOutput. TearDown detaches the sink, which captures this, before
 * removing the folder.
 */
#include "tests/daq/mdf_fixture.h"

#include "platform/debug_output.h"
#include "tests/support/remove_tree.h"

#include <unistd.h>

void MdfTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    // The process ID keeps copies of the same test in parallel processes apart. Slashes from the
    // test's name were replaced so the name stays a single path component.
    dir = std::filesystem::temp_directory_path() / ("dedid_mdf_" + std::to_string(getpid()) + "_" + name);
    RemoveTree(dir);
    std::filesystem::create_directories(dir);
    groups = ExampleGroups();
    SetDebugOutputSink([this](const std::string& text) { debugOutput += text; });
}

void MdfTest::TearDown()
{
    SetDebugOutputSink({});
    RemoveTree(dir);
}

MdfWriterOptions MdfTest::Options() const
{
    MdfWriterOptions options;
    options.clock = StartClock;
    options.debugLevel = kDebugAcquisition | kDebugMdfErrors;
    return options;
}

std::string MdfTest::Start(MdfWriter& writer)
{
    std::string path = ChosenPath();
    EXPECT_EQ(0, writer.MdfStartNewFile(path, CanTimestamp{4711, 0, 0}, false, groups));
    return path;
}

void MdfTest::WriteStream(MdfWriter& writer, uint64_t first, uint64_t count, size_t batch)
{
    for (uint64_t k = first; k < first + count; ++k) {
        ASSERT_EQ(0, writer.MdfWriteMessageToFile(StreamFrame(k), static_cast<uint32_t>(k)));
        if ((k - first + 1) % batch == 0) {
            ASSERT_EQ(0, writer.MdfEndOfBatch());
        }
    }
    // This ends a last batch even when count is a multiple of batch, so that call then ends a
    // batch holding no frames.
    ASSERT_EQ(0, writer.MdfEndOfBatch());
}
