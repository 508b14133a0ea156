#pragma once
// The record counts of a written acquisition file: where its channel groups
// are, writing their counts, and rebuilding them from the records actually in
// the file (after a failed write, or for a file whose writer was killed).
#include "platform/result.h"

#include <cstdint>
#include <string>
#include <vector>

// One channel group as the file describes it.
struct MdfGroupEntry {
    uint32_t offset = 0;  // of its CG block
    uint16_t recordId = 0;
    uint16_t recordSize = 0;  // bytes after the record ID
    uint32_t recordCount = 0;
};

struct MdfFileLayout {
    uint32_t dataOffset = 0;            // first data record
    std::vector<MdfGroupEntry> groups;  // in the order of the channel-group chain
};

// The data group and its channel groups of the file open as fd, checked
// against the file's size. Fails for a file that is not MDF 3.10 or whose
// block tree is incomplete.
Result<MdfFileLayout> MdfReadLayout(int fd);

// Writes counts[i] into the i-th channel group of layout, in place.
Result<> MdfWriteRecordCounts(int fd, const MdfFileLayout& layout, const std::vector<uint32_t>& counts);

struct MdfRebuiltCounts {
    std::vector<uint32_t> counts;  // per channel group, in chain order
    uint64_t bytesCut = 0;         // bytes after the last complete record, now cut off
};

// Counts the complete records of each group, from the first data record up
// to the end of the file or to a record ID that no group has; cuts off what
// follows the last complete record, so the data section holds records only;
// writes the counts into the channel groups.
Result<MdfRebuiltCounts> MdfRebuildRecordCounts(int fd);

// The same rebuild for the file at path: repairs a file whose writer ended
// before it closed the file.
Result<MdfRebuiltCounts> MdfRepairFile(const std::string& path);
