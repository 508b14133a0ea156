/*
 * Builds status events and converts frames to and from their 16-byte wire records, writing the
 * identifier byte by byte so the record is little-endian whatever the host's byte order.
 */
#include "platform/canframe/bus_frame.h"

#include <cstring>

namespace vbus {

Frame makeStatusEvent(uint8_t status)
{
    Frame frame;
    frame.id = kErrorFlag;
    frame.len = 8;
    // All other data bytes stay zero; only byte 3 carries the status.
    frame.data[3] = status;
    return frame;
}

void encodeRecord(const Frame& frame, uint8_t* record)
{
    // Zeroing first leaves the three pad bytes 5..7 and any unused bytes zero.
    std::memset(record, 0, kRecordSize);
    for (int i = 0; i < 4; ++i)
        record[i] = static_cast<uint8_t>(frame.id >> (8 * i));
    record[4] = frame.len;
    std::memcpy(record + 8, frame.data, 8);
}

Frame decodeRecord(const uint8_t* record)
{
    Frame frame;
    // The identifier starts at zero, so OR-ing in each shifted byte builds it.
    for (int i = 0; i < 4; ++i)
        frame.id |= static_cast<uint32_t>(record[i]) << (8 * i);
    frame.len = record[4];
    std::memcpy(frame.data, record + 8, 8);
    return frame;
}

}  // namespace vbus
