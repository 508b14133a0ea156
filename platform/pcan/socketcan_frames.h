#pragma once
// Mapping between kernel SocketCAN frames and the driver's bus frames.
#include <linux/can.h>

#include <cstdint>
#include <optional>

#include "platform/pcan/virtual_bus.h"

namespace pcan {

// The error-frame classes that carry a status: the filter for a raw socket.
// (This header stays free of the kernel's error macros, whose names clash
// with the driver's result codes.)
can_err_mask_t statusErrorClasses();

// The status byte a kernel error frame reports (2 overrun, 4 bus light,
// 8 bus heavy, 0x10 bus off, 0 back to normal), or nothing when the error
// frame tells only of a single faulty frame.
std::optional<uint8_t> statusFromErrorFrame(const can_frame& frame);

// A received kernel frame as a bus frame: data frames keep identifier, flags,
// length and data; error frames become status events. Nothing for error
// frames without a status and for frames longer than 8 bytes.
std::optional<vbus::Frame> fromKernelFrame(const can_frame& frame);
can_frame toKernelFrame(const vbus::Frame& frame);

}  // namespace pcan
