#pragma once
// Data records of an acquisition file and the buffer that gathers them until
// they are written. A record is the group's record ID byte, the time in
// milliseconds (unsigned 32, low byte first) and the group's payload.
#include "daq/mdf_layout.h"
#include "device/device_records.h"
#include "platform/canframe/can_records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Records in memory until they are handed to the file. The buffer hands them
// over when it is full and when the writer ends a batch; it never keeps
// records longer than that.
class MdfRecordBuffer {
public:
    // write hands bytes to the file; false when it could not.
    using Write = std::function<bool(const uint8_t* data, size_t size)>;

    explicit MdfRecordBuffer(size_t capacity);

    void setWrite(Write write) { write_ = std::move(write); }
    // Room for size bytes at the end, handing the gathered records over first
    // when they do not fit; nullptr when that failed.
    uint8_t* room(size_t size)
    {
        if (capacity_ - used_ < size && !flush())
            return nullptr;
        uint8_t* at = storage_.data() + used_;
        used_ += size;
        return at;
    }
    // Hands every gathered record over; false when the write failed (the
    // records are then dropped, the file holds what was written before).
    bool flush();
    void clear() { used_ = 0; }

private:
    std::vector<uint8_t> storage_;
    size_t capacity_;
    size_t used_ = 0;
    Write write_;
};

// What the writer keeps of one group while a file is open.
struct MdfRecordGroup {
    MdfRecordWriter writer = MdfRecordWriter::None;
    uint16_t canId = 0;
    uint8_t dlc = 0;
    uint8_t recordId = 0;      // 1-based position of the group
    uint32_t recordCount = 0;  // records of the group in the current file
    std::string name;
};

// The record writers: 0 when the frame is not the group's, 1 when its record
// was written, 3 when the write failed. A message group takes a frame of its
// identifier and length, payload in the message's byte order (big-endian
// payloads reversed: data byte DLC-1 first). The CAN-Status group takes every
// other data frame: 0, its length and its identifier (unsigned 16, low byte first).
int DYN_MSG_WriteDataLittleEndian(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time);
int DYN_MSG_WriteDataBigEndian(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time);
int CAN_STATUS_GROUP_WriteData(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time);
// The CAN-Status record of a driver status frame: its status byte (data byte 3)
// and three zero bytes.
int MdfWriteStatusFrameRecord(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time);
