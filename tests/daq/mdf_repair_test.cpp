/*
 * Tests MdfRepairFile and the mdf-repair tool on copies of a recording taken before the writer
 * closed it, each cut to a chosen length. Each case copies the file afresh, cuts it, repairs it
 * and reads it back with the test reader, which requires the counts to match the records present.
 * Files too short to hold the block tree, files that are not MDF and missing files must be
 * refused, and the refused files keep their size.
 */
#include "daq/mdf_record_counts.h"
#include "tests/daq/mdf_fixture.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using MdfRepairTest = MdfTest;

// Frames with k % 6 == 5 are extended and leave no record, so 600 frames give 500 records.
constexpr uint64_t kFrames = 600;  // 500 records of 9 or 13 bytes

// The file of an acquisition whose writer ended after its last batch without
// closing the file: every record is in it, every count still 0.
std::string UnclosedCopy(MdfWriter& writer, const std::string& path)
{
    // The copy must be taken before MdfCloseFile runs, which is what leaves it unclosed.
    const std::string copy = path + ".unclosed";
    std::filesystem::copy_file(path, copy);
    EXPECT_EQ(0, writer.MdfCloseFile());
    return copy;
}

uint64_t RecordSize(const MdfReadRecord& record)
{
    return 1 + record.bytes.size();
}

TEST_F(MdfRepairTest, RepairKeepsEveryCompleteRecord)
{
    MdfWriter writer(Options());
    const std::string path = Start(writer);
    WriteStream(writer, 0, kFrames, 128);
    const std::string unclosed = UnclosedCopy(writer, path);
    const uint64_t dataOffset = ReadMdfFile(path).dataOffset;
    const auto expected = ExpectedStreamRecords(kFrames);
    // Records 0..9 come from frames 0..4 and 6..10: two of 13 bytes and eight of 9, so tenRecords
    // is dataOffset + 98.
    uint64_t tenRecords = dataOffset;
    for (size_t i = 0; i < 10; ++i)
        tenRecords += RecordSize(expected[i]);

    // size is the length the copy is cut to, records is how many leading expected records must
    // remain, and cut is the byte count the repair must report removing.
    const struct {
        const char* what;
        uint64_t size;
        size_t records;
        uint64_t cut;
    } cases[] = {
        {"every record", std::filesystem::file_size(unclosed), expected.size(), 0},
        {"no record", dataOffset, 0, 0},
        {"ten records", tenRecords, 10, 0},
        {"ten records and a record ID", tenRecords + 1, 10, 1},
        {"ten records and part of one", tenRecords + 7, 10, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = (dir / "damaged.mdf").string();
        std::filesystem::copy_file(unclosed, damaged, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(damaged, c.size);

        const auto repaired = MdfRepairFile(damaged);
        ASSERT_TRUE(repaired) << repaired.error();
        EXPECT_EQ(c.cut, repaired->bytesCut);
        const MdfReadFile file = ReadMdfFile(damaged);  // counts equal the records present
        EXPECT_EQ(std::vector<MdfReadRecord>(expected.begin(), expected.begin() + static_cast<long>(c.records)),
                  file.records);
    }

    // A closed file is left as it was.
    std::ifstream before(path, std::ios::binary);
    const std::string closed{std::istreambuf_iterator<char>(before), {}};
    ASSERT_TRUE(MdfRepairFile(path));
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(closed, std::string(std::istreambuf_iterator<char>(after), {}));
}

TEST_F(MdfRepairTest, FilesThatCannotBeRepaired)
{
    MdfWriter writer(Options());
    const std::string path = Start(writer);
    EXPECT_EQ(0, writer.MdfCloseFile());
    const uint64_t dataOffset = ReadMdfFile(path).dataOffset;

    // A closed file with no records ends at dataOffset. 200 bytes end inside the 164-byte header
    // block that starts at byte 64, and dataOffset - 1 cuts the last block before the records.
    const struct {
        const char* what;
        uint64_t size;
        const char* error;
    } cases[] = {
        {"empty", 0, "not an MDF file"},
        {"header cut short", 200, "incomplete"},
        {"block tree cut short", dataOffset - 1, "incomplete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = (dir / "damaged.mdf").string();
        std::filesystem::copy_file(path, damaged, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(damaged, c.size);
        const auto repaired = MdfRepairFile(damaged);
        ASSERT_FALSE(repaired);
        EXPECT_NE(std::string::npos, repaired.error().find(c.error)) << repaired.error();
        EXPECT_EQ(c.size, std::filesystem::file_size(damaged));  // left as it was
    }
    const auto missing = MdfRepairFile((dir / "missing.mdf").string());
    ASSERT_FALSE(missing);
    EXPECT_NE(std::string::npos, missing.error().find("cannot open")) << missing.error();
}

TEST_F(MdfRepairTest, CommandLineTool)
{
    MdfWriter writer(Options());
    const std::string path = Start(writer);
    WriteStream(writer, 0, kFrames, 128);
    const std::string unclosed = UnclosedCopy(writer, path);
    // Cutting 3 bytes leaves 6 bytes of the last record, the 9-byte status record of frame 598,
    // because frame 599 is extended. The repair then drops that record.
    std::filesystem::resize_file(unclosed, std::filesystem::file_size(unclosed) - 3);

    std::string output;
    EXPECT_EQ(0, runProgram({MDF_REPAIR_PATH, unclosed}, &output));
    // In each cycle of six frames, groups 1 and 2 get one record and group 3 gets three. So 100
    // cycles give 100, 100 and 300, less the cut record of group 3.
    EXPECT_EQ(
        "channel group 1: 100 records\n"
        "channel group 2: 100 records\n"
        "channel group 3: 299 records\n" +
            unclosed + ": 499 records, 6 bytes of an incomplete record cut off\n",
        output);
    EXPECT_EQ(499u, ReadMdfFile(unclosed).records.size());

    const std::string text = (dir / "text.mdf").string();
    std::ofstream(text) << "not a measurement\n";
    // The tool exits with 1 for a file it refuses and with 2 plus the usage line when no file is
    // given. Its message lands in the captured output.
    EXPECT_EQ(1, runProgram({MDF_REPAIR_PATH, text}, &output));
    EXPECT_EQ("mdf-repair: " + text + ": not an MDF file\n", output);
    EXPECT_EQ(2, runProgram({MDF_REPAIR_PATH}, &output));
    EXPECT_EQ("usage: mdf-repair FILE\n", output);
}

}  // namespace
