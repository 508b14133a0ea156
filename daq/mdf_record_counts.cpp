/*
 * Reads the block tree of a written file back with positioned reads, following the header's
 * data-group link and the chain of channel groups, and patches their record-count fields in place.
 * The rebuild walks the data section record by record, using each group's record ID and size. It
 * counts the complete records per group, cuts the file after the last of them and then writes the
 * counts. The repair wraps that rebuild in opening and closing the file.
 */
#include "daq/mdf_record_counts.h"

#include "daq/mdf_layout.h"
#include "daq/write_fully.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kScanChunk = 1 << 20;
constexpr size_t kMaxRecordIds = 256;

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Reads exactly N bytes at offset; fails when the file ends before them.
template <size_t N>
Result<std::array<uint8_t, N>> ReadBlock(int fd, uint32_t offset, const char* type)
{
    std::array<uint8_t, N> block{};
    const ssize_t got = pread(fd, block.data(), N, offset);
    if (got < 0)
        return Error{SystemError("cannot read the file")};
    // A file shorter than the block, or the wrong two type letters, both fail as an incomplete or
    // foreign header.
    if (static_cast<size_t>(got) < N || block[0] != type[0] || block[1] != type[1])
        return Error{std::string("no ") + type + " block at offset " + std::to_string(offset) +
                     ": not an MDF 3.10 file or its header is incomplete"};
    return block;
}

bool WriteAt(int fd, const uint8_t* data, size_t size, uint64_t offset)
{
    return WriteFully(data, size, [fd, offset](const uint8_t* rest, size_t restSize, size_t written) {
        // Each remaining part is written at offset plus the bytes already written, so a short
        // write continues where it stopped.
        return pwrite(fd, rest, restSize, static_cast<off_t>(offset + written));
    });
}

}  // namespace

Result<MdfFileLayout> MdfReadLayout(int fd)
{
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return Error{SystemError("cannot read the file")};
    const auto id = ReadBlock<kMdfIdBlockSize>(fd, 0, "MD");
    // ReadBlock only checks the first two letters; here the first eight bytes must be the MDF tag.
    if (!id || std::memcmp(id->data(), "MDF     ", 8) != 0)
        return Error{"not an MDF file"};
    const auto hd = ReadBlock<kMdfHdBlockSize>(fd, kMdfHdOffset, "HD");
    if (!hd)
        return Error{hd.error()};
    const uint32_t dgOffset = MdfGetU32(&(*hd)[kMdfHdFirstDg]);
    const auto dg = ReadBlock<kMdfDgBlockSize>(fd, dgOffset, "DG");
    if (!dg)
        return Error{dg.error()};

    MdfFileLayout layout;
    layout.dataOffset = MdfGetU32(&(*dg)[kMdfDgDataRecords]);
    if (layout.dataOffset > static_cast<uint64_t>(status.st_size))
        return Error{"the file ends before its first data record: its header is incomplete"};
    const uint16_t groupCount = MdfGetU16(&(*dg)[kMdfDgGroupCount]);
    uint32_t cgOffset = MdfGetU32(&(*dg)[kMdfDgFirstCg]);
    // Stops at a 0 link or after the number of groups the data group states, whichever comes
    // first.
    while (cgOffset != 0 && layout.groups.size() < groupCount) {
        const auto cg = ReadBlock<kMdfCgBlockSize>(fd, cgOffset, "CG");
        if (!cg)
            return Error{cg.error()};
        MdfGroupEntry group;
        group.offset = cgOffset;
        group.recordId = MdfGetU16(&(*cg)[kMdfCgRecordId]);
        group.recordSize = MdfGetU16(&(*cg)[kMdfCgRecordSize]);
        group.recordCount = MdfGetU32(&(*cg)[kMdfCgRecordCount]);
        // IDs index the 256-entry tables of the rebuild; 0 is refused.
        if (group.recordId == 0 || group.recordId >= kMaxRecordIds)
            return Error{"channel group at offset " + std::to_string(cgOffset) + " has the record ID " +
                         std::to_string(group.recordId) + ", not one of 1 to 255"};
        layout.groups.push_back(group);
        cgOffset = MdfGetU32(&(*cg)[kMdfCgNext]);
    }
    return layout;
}

Result<> MdfWriteRecordCounts(int fd, const MdfFileLayout& layout, const std::vector<uint32_t>& counts)
{
    // Writes only as many counts as both the layout and counts have.
    for (size_t i = 0; i < layout.groups.size() && i < counts.size(); ++i) {
        uint8_t count[4];
        MdfPutU32(count, counts[i]);
        if (!WriteAt(fd, count, sizeof count, layout.groups[i].offset + kMdfCgRecordCount))
            return Error{SystemError("cannot write the record counts")};
    }
    return {};
}

Result<MdfRebuiltCounts> MdfRebuildRecordCounts(int fd)
{
    const auto layout = MdfReadLayout(fd);
    if (!layout)
        return Error{layout.error()};

    // Group of each record ID, and the bytes that follow the ID.
    std::array<int, kMaxRecordIds> groupOf;
    groupOf.fill(-1);
    std::array<size_t, kMaxRecordIds> sizeOf{};
    // Filled from the last group back, so for a record ID shared by two groups the earlier one
    // wins.
    for (size_t i = layout->groups.size(); i-- > 0;) {
        groupOf[layout->groups[i].recordId] = static_cast<int>(i);
        sizeOf[layout->groups[i].recordId] = layout->groups[i].recordSize;
    }

    MdfRebuiltCounts rebuilt;
    rebuilt.counts.assign(layout->groups.size(), 0);
    std::vector<uint8_t> chunk(kScanChunk);
    uint64_t recordsEnd = layout->dataOffset;
    bool foreignId = false;
    while (!foreignId) {
        const ssize_t got = pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(recordsEnd));
        if (got < 0)
            return Error{SystemError("cannot read the file")};
        size_t at = 0;
        while (at < static_cast<size_t>(got)) {
            const uint8_t id = chunk[at];
            if (groupOf[id] < 0) {
                foreignId = true;
                break;
            }
            // A record of 13 bytes starting 5 bytes before the chunk's end is not counted here;
            // recordsEnd stops before it and the next read starts at it.
            if (at + kMdfRecordIdSize + sizeOf[id] > static_cast<size_t>(got))
                break;  // continues in the next chunk, or is cut short by the end of the file
            ++rebuilt.counts[static_cast<size_t>(groupOf[id])];
            at += kMdfRecordIdSize + sizeOf[id];
        }
        recordsEnd += at;
        // Nothing consumed: the file has ended, or its last record is cut short.
        if (at == 0)
            break;
    }

    struct stat status {};
    if (fstat(fd, &status) != 0)
        return Error{SystemError("cannot read the file")};
    const uint64_t fileEnd = static_cast<uint64_t>(status.st_size);
    // Everything after the last complete record goes, including a foreign ID and what follows it:
    // a last record with 6 of its 13 bytes gives bytesCut 6.
    if (fileEnd > recordsEnd) {
        if (ftruncate(fd, static_cast<off_t>(recordsEnd)) != 0)
            return Error{SystemError("cannot cut off the incomplete record")};
        rebuilt.bytesCut = fileEnd - recordsEnd;
    }
    const auto written = MdfWriteRecordCounts(fd, *layout, rebuilt.counts);
    if (!written)
        return Error{written.error()};
    return rebuilt;
}

Result<MdfRebuiltCounts> MdfRepairFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Error{SystemError(("cannot open '" + path + "'").c_str())};
    auto rebuilt = MdfRebuildRecordCounts(fd);
    // A close failure is reported only when the rebuild succeeded; otherwise the rebuild's error
    // is kept.
    if (close(fd) != 0 && rebuilt)
        return Error{SystemError(("cannot close '" + path + "'").c_str())};
    return rebuilt;
}
