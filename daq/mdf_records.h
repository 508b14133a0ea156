#pragma once
// Data records of an acquisition file and the buffer that gathers them until
// they are written. A record is the group's record ID byte, the time in
// milliseconds (unsigned 32, low byte first) and the group's payload.
#include "daq/mdf_layout.h"
#include "device/device_records.h"
#include "platform/canframe/can_records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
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
};

namespace mdf_detail {
constexpr int kNotMine = 0;
constexpr int kWritten = 1;
constexpr int kWriteFailed = 3;

// Room for a record of payloadSize bytes with its ID and time filled in;
// nullptr when the buffer could not make room.
inline uint8_t* StartRecord(MdfRecordBuffer& out, const MdfRecordGroup& group, uint32_t time, size_t payloadSize)
{
    uint8_t* at = out.room(kMdfRecordIdSize + kMdfTimeSize + payloadSize);
    if (at == nullptr)
        return nullptr;
    at[0] = group.recordId;
    MdfPutU32(at + kMdfRecordIdSize, time);
    return at + kMdfRecordIdSize + kMdfTimeSize;
}

// A CAN-Status record: its four payload bytes.
inline int WriteStatusRecord(MdfRecordBuffer& out, MdfRecordGroup& group, uint32_t time,
                             std::initializer_list<uint8_t> payload)
{
    uint8_t* at = StartRecord(out, group, time, payload.size());
    if (at == nullptr)
        return kWriteFailed;
    std::copy(payload.begin(), payload.end(), at);
    ++group.recordCount;
    return kWritten;
}

inline bool IsMessageOf(const MdfRecordGroup& group, const CanMsg& frame)
{
    return frame.id == group.canId && frame.len == group.dlc && group.dlc <= sizeof frame.data;
}

// The record of a frame of the group's message, its payload reversed for a
// big-endian message.
template <bool Reversed>
inline int WriteMessageRecord(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time)
{
    if (!IsMessageOf(group, frame))
        return kNotMine;
    uint8_t* payload = StartRecord(out, group, time, frame.len);
    if (payload == nullptr)
        return kWriteFailed;
    if constexpr (Reversed)
        std::reverse_copy(frame.data, frame.data + frame.len, payload);
    else
        std::memcpy(payload, frame.data, frame.len);
    ++group.recordCount;
    return kWritten;
}
}  // namespace mdf_detail

// The record writers: 0 when the frame is not the group's, 1 when its record
// was written, 3 when the write failed. A message group takes a frame of its
// identifier and length, payload in the message's byte order (big-endian
// payloads reversed: data byte DLC-1 first). The CAN-Status group takes every
// other data frame: 0, its length and its identifier (unsigned 16, low byte
// first). They are inline: they run once per received frame.
inline int DYN_MSG_WriteDataLittleEndian(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame,
                                         uint32_t time)
{
    return mdf_detail::WriteMessageRecord<false>(out, group, frame, time);
}

inline int DYN_MSG_WriteDataBigEndian(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time)
{
    return mdf_detail::WriteMessageRecord<true>(out, group, frame, time);
}

inline int CAN_STATUS_GROUP_WriteData(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time)
{
    const auto id = static_cast<uint16_t>(frame.id);
    return mdf_detail::WriteStatusRecord(out, group, time,
                                         {0, frame.len, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)});
}

// The CAN-Status record of a driver status frame: its status byte (data byte 3)
// and three zero bytes.
inline int MdfWriteStatusFrameRecord(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time)
{
    return mdf_detail::WriteStatusRecord(out, group, time, {frame.data[3], 0, 0, 0});
}
