#include "daq/mdf_record_counts.h"
#include "tests/daq/mdf_fixture.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

using MdfKilledWriterTest = MdfTest;

// A writer killed at a random moment leaves a file that the repair makes
// valid, holding every record of the batches it completed and, after them,
// only records it was writing, in order.
TEST_F(MdfKilledWriterTest, RepairedFileHoldsEveryCompletedBatch)
{
    std::mt19937 random(std::random_device{}());
    const unsigned long batchSizes[] = {1, 128, 1000, 30000};  // 30000 frames fill the record buffer twice
    for (int round = 0; round < 24; ++round) {
        const unsigned long batch = batchSizes[round % 4];
        const unsigned long batchesToSee = std::uniform_int_distribution<unsigned long>(0, 20)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(batch) +
                     " frames a batch, killed after " + std::to_string(batchesToSee) + " batches and a moment");
        const auto roundDir = dir / std::to_string(round);
        std::filesystem::create_directories(roundDir);

        ChildProcess writer({MDF_BATCH_WRITER_PATH, roundDir.string(), std::to_string(batch)});
        const std::string path = writer.readLine();
        ASSERT_FALSE(path.empty());
        unsigned long completed = 0;
        for (; completed < batchesToSee; ++completed)
            ASSERT_EQ("batch " + std::to_string(completed + 1), writer.readLine());
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        writer.kill();
        writer.wait();

        const auto repaired = MdfRepairFile(path);
        ASSERT_TRUE(repaired) << repaired.error();
        const MdfReadFile file = ReadMdfFile(path);  // valid, counts equal the records present
        const uint64_t framesWritten = file.records.size() / 5 * 6 + file.records.size() % 5;
        const auto expected = ExpectedStreamRecords(framesWritten);
        ASSERT_EQ(expected.size(), file.records.size());
        EXPECT_EQ(expected, file.records);
        EXPECT_GE(file.records.size(), ExpectedStreamRecords(completed * batch).size());
    }
}

}  // namespace
