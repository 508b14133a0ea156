#pragma once
// A temporary folder, the example groups, a fixed clock and the collected
// debug output for the tests of the MDF writer.
#include "daq/mdf_writer.h"
#include "tests/daq/mdf_test_frames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class MdfTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // 21 May 2013, 14:23:05.
    static CalendarTime StartClock() { return {2013, 5, 21, 14, 23, 5}; }
    // The fixed clock and every debug bit of the writer.
    MdfWriterOptions Options() const;
    std::string ChosenPath() const { return (dir / "trace.mdf").string(); }
    // Starts a file with the example groups; its path.
    std::string Start(MdfWriter& writer);
    // Writes stream frames first .. first+count-1 (frame k at time k), ending a
    // batch after every batch frames and after the last.
    void WriteStream(MdfWriter& writer, uint64_t first, uint64_t count, size_t batch);

    std::filesystem::path dir;
    std::vector<MdfGroup> groups;
    std::string debugOutput;
};
