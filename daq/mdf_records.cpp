#include "daq/mdf_records.h"

namespace {

constexpr int kNotMine = 0;
constexpr int kWritten = 1;
constexpr int kWriteFailed = 3;

// Room for a record of payloadSize bytes with its ID and time filled in;
// nullptr when the buffer could not make room.
uint8_t* StartRecord(MdfRecordBuffer& out, const MdfRecordGroup& group, uint32_t time, size_t payloadSize)
{
    uint8_t* at = out.room(kMdfRecordIdSize + kMdfTimeSize + payloadSize);
    if (at != nullptr) {
        at[0] = group.recordId;
        MdfPutU32(at + kMdfRecordIdSize, time);
        at += kMdfRecordIdSize + kMdfTimeSize;
    }
    return at;
}

bool IsMessageOf(const MdfRecordGroup& group, const CanMsg& frame)
{
    return frame.id == group.canId && frame.len == group.dlc && group.dlc <= sizeof frame.data;
}

}  // namespace

MdfRecordBuffer::MdfRecordBuffer(size_t capacity) : storage_(capacity), capacity_(capacity)
{}

bool MdfRecordBuffer::flush()
{
    const size_t size = used_;
    used_ = 0;
    return size == 0 || write_(storage_.data(), size);
}

int DYN_MSG_WriteDataLittleEndian(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time)
{
    if (!IsMessageOf(group, frame))
        return kNotMine;
    uint8_t* payload = StartRecord(out, group, time, frame.len);
    if (payload == nullptr)
        return kWriteFailed;
    for (size_t i = 0; i < frame.len; ++i)
        payload[i] = frame.data[i];
    ++group.recordCount;
    return kWritten;
}

int DYN_MSG_WriteDataBigEndian(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time)
{
    if (!IsMessageOf(group, frame))
        return kNotMine;
    uint8_t* payload = StartRecord(out, group, time, frame.len);
    if (payload == nullptr)
        return kWriteFailed;
    for (size_t i = 0; i < frame.len; ++i)
        payload[i] = frame.data[frame.len - 1 - i];
    ++group.recordCount;
    return kWritten;
}

int CAN_STATUS_GROUP_WriteData(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time)
{
    uint8_t* payload = StartRecord(out, group, time, 4);
    if (payload == nullptr)
        return kWriteFailed;
    payload[0] = 0;
    payload[1] = frame.len;
    MdfPutU16(payload + 2, static_cast<uint16_t>(frame.id));
    ++group.recordCount;
    return kWritten;
}

int MdfWriteStatusFrameRecord(MdfRecordBuffer& out, MdfRecordGroup& group, const CanMsg& frame, uint32_t time)
{
    uint8_t* payload = StartRecord(out, group, time, 4);
    if (payload == nullptr)
        return kWriteFailed;
    payload[0] = frame.data[3];
    payload[1] = 0;
    payload[2] = 0;
    payload[3] = 0;
    ++group.recordCount;
    return kWritten;
}
