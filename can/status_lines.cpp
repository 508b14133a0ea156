/*
 * Writes an info line for each known bus error code in byte 3 of a status frame. Other status
 * codes and unknown frame types produce only debug output.
 */
#include "can/status_lines.h"

#include "platform/debug_output.h"
#include "platform/pcan/pcan.h"
#include "ui/info_line.h"

void ReportStatusFrame(const CanMsg& frame)
{
    switch (frame.data[3]) {
    case CAN_ERR_OVERRUN: InfoLine(" Error 'RX BUFFER CAN CONTROLLER OVERRUN'\n\r"); break;
    case CAN_ERR_BUSLIGHT: InfoLine(" Error 'BUSLIGHT'\n\r"); break;
    case CAN_ERR_BUSHEAVY: InfoLine(" Error 'BUSHEAVY'\n\r"); break;
    case CAN_ERR_BUSOFF: InfoLine(" Error 'BUSOFF'\n\r"); break;
    // Unknown status codes are silent unless frame debugging is on.
    default:
        if (iDebugLevel & kDebugFrames)
            DebugPrintf("ASYNC_MSG_FILTER: Unknown Status Message %i \n", frame.data[3]);
        break;
    }
}

void ReportUnknownFrameType(const CanMsg& frame)
{
    if (iDebugLevel & kDebugFrames)
        DebugPrintf("ASYNC_MSG_FILTER: Unknown Message Type: %i\n", frame.msgtype);
}
