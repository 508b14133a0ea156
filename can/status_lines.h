#pragma once
// The info lines of the driver's status frames, written by the receive
// dispatcher and by the device scan alike.
#include "platform/canframe/can_records.h"

void ReportStatusFrame(const CanMsg& frame);
// The debug line of a frame whose type is neither data nor status.
void ReportUnknownFrameType(const CanMsg& frame);
