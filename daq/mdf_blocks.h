#pragma once
// The block tree at the head of an MDF 3.10 file: identification, header, file
// comment, one channel group per CAN message group with a channel and a
// conversion per signal after the time channel, and the data group. It is
// built in memory, in the order the blocks take in the file, so that the whole
// tree reaches the file in one write.
#include "daq/calendar_time.h"
#include "device/device_records.h"

#include <cstdint>
#include <string>
#include <vector>

// The file from offset 0; blocks are appended at its end.
struct MdfImage {
    std::vector<uint8_t> bytes;
    uint32_t end() const { return static_cast<uint32_t>(bytes.size()); }
};

// Bytes of one record of the group after its record ID: the time and the
// payload, 8 for the CAN-Status group.
uint16_t MdfRecordSize(const MdfGroup& group);

// The whole tree for groups (at most 255, record IDs being one byte), with the
// recording date and time of now and the file comment. Every channel group
// says 0 records; the close patches the counts.
MdfImage MdfWriteFileHeader(const std::vector<MdfGroup>& groups, const CalendarTime& now, const std::string& comment);

// The block writers: each appends its children and next sibling first, then
// itself, and returns the offset at which it wrote itself, or 0 when there is
// nothing to write (a group or channel number past the last). Groups and
// channels count from 1 and 0: channel 0 is the time channel, channel K the
// group's signal K.
uint32_t MdfWriteDGBlock(MdfImage& image, const std::vector<MdfGroup>& groups);
uint32_t MdfWriteCGBlock(MdfImage& image, const std::vector<MdfGroup>& groups, size_t group);
uint32_t MdfWriteCNBlock(MdfImage& image, const MdfGroup& group, size_t channel);
uint32_t MdfWriteCCBlock(MdfImage& image, const MdfGroup& group, size_t channel);
