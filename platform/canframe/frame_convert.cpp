/*
 * Converts between the driver's CanMsg records and bus frames, moving the extended and remote
 * flags between identifier bits and message-type bits.
 */
#include "platform/canframe/frame_convert.h"

#include <cstring>

namespace pcan {
namespace {

constexpr uint32_t kStandardIdMask = 0x7FF;
constexpr uint32_t kExtendedIdMask = 0x1FFFFFFF;

}  // namespace

CanMsg toCanMsg(const vbus::Frame& frame)
{
    CanMsg msg;
    const bool extended = frame.id & vbus::kExtendedFlag;
    // Masking drops every flag bit, the error flag too; e.g. 0x800001A3 gives identifier 0x1A3
    // with the extended type.
    msg.id = frame.id & (extended ? kExtendedIdMask : kStandardIdMask);
    msg.msgtype = (extended ? CAN_MSGTYPE_EXTENDED : 0) | ((frame.id & vbus::kRemoteFlag) ? CAN_MSGTYPE_RTR : 0);
    msg.len = frame.len;
    std::memcpy(msg.data, frame.data, sizeof(msg.data));
    return msg;
}

CanMsg statusMsg(uint8_t status)
{
    CanMsg msg;
    msg.msgtype = CAN_MSGTYPE_STATUS;
    // Length 4 covers data byte 3, where the status sits.
    msg.len = 4;
    msg.data[3] = status;
    return msg;
}

std::optional<vbus::Frame> toBusFrame(const CanMsg& msg)
{
    // The status type 0x80 and any type bit besides remote and extended make the message
    // unsendable.
    if ((msg.msgtype & ~(CAN_MSGTYPE_RTR | CAN_MSGTYPE_EXTENDED)) != 0 || msg.len > 8)
        return std::nullopt;
    const bool extended = msg.msgtype & CAN_MSGTYPE_EXTENDED;
    // E.g. a standard identifier of 0x800 needs 12 bits and is refused; extended ones may go up to
    // 0x1FFFFFFF.
    if (msg.id > (extended ? kExtendedIdMask : kStandardIdMask))
        return std::nullopt;
    vbus::Frame frame;
    frame.id =
        msg.id | (extended ? vbus::kExtendedFlag : 0) | ((msg.msgtype & CAN_MSGTYPE_RTR) ? vbus::kRemoteFlag : 0);
    frame.len = msg.len;
    std::memcpy(frame.data, msg.data, sizeof(frame.data));
    return frame;
}

}  // namespace pcan
