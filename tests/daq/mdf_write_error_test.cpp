/*
 * Checks that an MdfWriter whose writes start failing part way through ends up with a readable
 * file and record counts that match it. FailingDisk accepts a fixed number of bytes. The write
 * that crosses that limit is cut short, and every later write fails or takes nothing. WithDisk
 * sends every write the writer makes through the disk, so the disk's call counter can show that
 * nothing is written after the first failure. The first test starts one writer only to measure the
 * header size, so that each case's budget can be given as header plus record bytes. The second
 * test checks that a header that cannot be written leaves no file behind.
 */
#include "tests/daq/mdf_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

namespace {

using MdfWriteErrorTest = MdfTest;

// A file system that takes budget bytes and then refuses: the write that
// crosses the budget is cut short, the next one fails.
struct FailingDisk {
    // Bytes still accepted. Each write that gets through subtracts what it passed on, so once this
    // reaches 0 the disk is full.
    uint64_t budget = 0;
    bool endOfSpaceReturnsZero = false;  // a write that takes nothing instead of failing
    // Counts every call, failing ones included; the test compares it before and after the failure
    // to prove the writer stopped writing.
    int calls = 0;

    ssize_t write(int fd, const void* data, size_t size)
    {
        ++calls;
        // Example: with 20 bytes left, a 49-byte write passes on 20 bytes and leaves 0, so the
        // next call gets here with take 0.
        const size_t take = static_cast<size_t>(std::min<uint64_t>(size, budget));
        if (take == 0) {
            if (endOfSpaceReturnsZero)
                return 0;
            // Sets errno as a real full disk would, so the writer sees ENOSPC behind the -1.
            errno = ENOSPC;
            return -1;
        }
        budget -= take;
        // Only take bytes reach the file, so the write that crosses the budget returns a short
        // count.
        return ::write(fd, data, take);
    }
};

MdfWriterOptions WithDisk(MdfWriterOptions options, FailingDisk& disk)
{
    // The lambda holds disk by reference, so the disk must outlive the writer; both tests declare
    // the disk first.
    options.write = [&disk](int fd, const void* data, size_t size) { return disk.write(fd, data, size); };
    return options;
}

// A write failure closes the file with the counts of the complete records it
// holds; the file stays valid, and nothing after the failure is written.
TEST_F(MdfWriteErrorTest, FileStaysValidWithTheRecordsWritten)
{
    // Data offset of a freshly started file, that is, the bytes the header occupies before the
    // first record.
    uint64_t header = 0;
    {
        MdfWriter writer(Options());
        header = ReadMdfFile(Start(writer)).dataOffset;
        // Empties the directory again so that each case starts with no leftover file.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    const uint64_t batch = 120;  // 20 cycles of 49 bytes: 980 bytes, 100 records
    const struct {
        const char* what;
        uint64_t budget;
        bool returnsZero;
        size_t recordsKept;
    } cases[] = {
        {"disk full within a record", header + 2 * 980 + 49 + 20, false, 2 * 100 + 6},
        {"disk full after a batch", header + 3 * 980, false, 3 * 100},
        {"write takes nothing", header + 980 + 5, true, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        debugOutput.clear();
        // calls starts at 0 for each case.
        FailingDisk disk{c.budget, c.returnsZero};
        MdfWriter writer(WithDisk(Options(), disk));
        const std::string path = Start(writer);

        int result = 0;
        uint64_t k = 0;
        // The 100-batch bound stops the loop if the writer never fails. k is bumped even for the
        // call that fails, so it counts every frame handed over.
        while (result == 0 && k < 100 * batch) {
            for (uint64_t i = 0; i < batch && result == 0; ++i, ++k)
                result = writer.MdfWriteMessageToFile(StreamFrame(k), static_cast<uint32_t>(k));
            if (result == 0)
                result = writer.MdfEndOfBatch();
        }
        // 3 is the write-error code that also appears in the MDF_ERROR line checked below.
        EXPECT_EQ(3, result);
        const int callsAtFailure = disk.calls;
        // Nothing more is written until the close.
        EXPECT_EQ(3, writer.MdfWriteMessageToFile(StreamFrame(0), 0));
        EXPECT_EQ(3, writer.MdfEndOfBatch());
        EXPECT_EQ(callsAtFailure, disk.calls);
        // Closing still reports the earlier error, yet closes the file.
        EXPECT_EQ(3, writer.MdfCloseFile());
        EXPECT_FALSE(writer.isOpen());

        const MdfReadFile file = ReadMdfFile(path);  // counts equal the records present
        const auto expected = ExpectedStreamRecords(k);
        // Case 1: two full batches give 200 records, and the 69 bytes of the third batch that fit
        // hold 6 whole records. Case 3: the 5 extra bytes complete no record, so 100 remain.
        ASSERT_EQ(c.recordsKept, file.records.size());
        // The kept records are the first ones sent, in order, with no gap.
        EXPECT_TRUE(std::equal(file.records.begin(), file.records.end(), expected.begin()));
        const auto counts = writer.recordCounts();
        // Counts rebuilt at close add up to exactly the records in the file.
        EXPECT_EQ(file.records.size(), counts[0] + counts[1] + counts[2]);

        EXPECT_NE(std::string::npos, debugOutput.find("MDF_ERROR: (3) -> Could not write to file\n"));
        EXPECT_NE(std::string::npos,
                  debugOutput.find("MDF_INFO: Abnormal closing of file! -> rebuilding rocord counts.\n"));
        EXPECT_NE(std::string::npos, debugOutput.find("MDF_INFO: Found " + std::to_string(counts[0]) +
                                                      " datarecords of Message MotorStatus\n"));
        EXPECT_NE(std::string::npos, debugOutput.find("MDF_INFO: Found " + std::to_string(counts[2]) +
                                                      " datarecords of Message CAN_STATUS\n"));
        // Removes the file so the next case does not find it.
        std::filesystem::remove(path);
    }
}

TEST_F(MdfWriteErrorTest, HeaderThatCannotBeWrittenLeavesNoFile)
{
    // A 100-byte budget is smaller than the header, as the failing start shows.
    FailingDisk disk{100};
    MdfWriter writer(WithDisk(Options(), disk));
    std::string path = ChosenPath();
    EXPECT_EQ(3, writer.MdfStartNewFile(path, {}, false, groups));
    EXPECT_FALSE(writer.isOpen());
    // The partly written file is removed.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // Once the start has failed, writes get code 2 rather than the write error 3.
    EXPECT_EQ(2, writer.MdfWriteMessageToFile(StreamFrame(0), 0));
    // The whole output is this single error line.
    EXPECT_EQ("MDF_ERROR: (3) -> Could not write to file\n", debugOutput);
}

}  // namespace
