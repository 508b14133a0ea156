/*
 * Converts between kernel can_frame and vbus::Frame and turns kernel error frames into a status
 * byte. fromKernelFrame sends error frames through statusFromErrorFrame and wraps a result in a
 * status event. toKernelFrame copies a bus frame back for sending. statusErrorClasses names the
 * three error classes the raw socket is filtered to, the same ones statusFromErrorFrame reads.
 */
#include "platform/pcan/socketcan_frames.h"

#include <linux/can/error.h>

#include <cstring>

namespace pcan {

can_err_mask_t statusErrorClasses()
{
    return CAN_ERR_CRTL | CAN_ERR_BUSOFF | CAN_ERR_RESTARTED;
}

std::optional<uint8_t> statusFromErrorFrame(const can_frame& frame)
{
    const uint32_t classes = frame.can_id & CAN_ERR_MASK;
    std::optional<uint8_t> status;
    // A restart sets 0 first so later bits combine onto it; restart together with bus off reports
    // 0x10.
    if (classes & CAN_ERR_RESTARTED)
        status = 0;
    if (classes & CAN_ERR_CRTL) {
        // For CAN_ERR_CRTL frames, data[1] holds the controller's error details.
        const uint8_t controller = frame.data[1];
        uint8_t bits = 0;
        if (controller & (CAN_ERR_CRTL_RX_OVERFLOW | CAN_ERR_CRTL_TX_OVERFLOW))
            bits |= 0x02;
        if (controller & (CAN_ERR_CRTL_RX_WARNING | CAN_ERR_CRTL_TX_WARNING))
            bits |= 0x04;
        if (controller & (CAN_ERR_CRTL_RX_PASSIVE | CAN_ERR_CRTL_TX_PASSIVE))
            bits |= 0x08;
        // A report of only error active yields 0, back to normal; with no known bit this class
        // yields no status.
        if (bits != 0 || (controller & CAN_ERR_CRTL_ACTIVE))
            status = static_cast<uint8_t>(status.value_or(0) | bits);
    }
    // Example: receive passive plus bus off gives 0x08 | 0x10 = 0x18.
    if (classes & CAN_ERR_BUSOFF)
        status = static_cast<uint8_t>(status.value_or(0) | 0x10);
    return status;
}

std::optional<vbus::Frame> fromKernelFrame(const can_frame& frame)
{
    if (frame.can_id & CAN_ERR_FLAG) {
        const std::optional<uint8_t> status = statusFromErrorFrame(frame);
        if (!status)
            return std::nullopt;
        return vbus::makeStatusEvent(*status);
    }
    // A length above 8 is rejected; flag bits in can_id pass into the id unchanged.
    if (frame.len > CAN_MAX_DLEN)
        return std::nullopt;
    vbus::Frame out;
    out.id = frame.can_id;
    out.len = frame.len;
    // The whole data array is copied regardless of len.
    std::memcpy(out.data, frame.data, sizeof(out.data));
    return out;
}

can_frame toKernelFrame(const vbus::Frame& frame)
{
    // Zero-initialized, so padding and reserved fields go out as 0.
    can_frame out{};
    out.can_id = frame.id;
    out.len = frame.len;
    std::memcpy(out.data, frame.data, sizeof(out.data));
    return out;
}

}  // namespace pcan
