#include "can/device_scan.h"

#include <algorithm>

#include "can/shared_vars.h"
#include "can/status_lines.h"
#include "config/setup_registry.h"
#include "param/param_protocol.h"
#include "platform/pcan/pcan.h"
#include "platform/ui/uirt.h"
#include "ui/info_line.h"

namespace {

// A greeting carries the identifier the device sends on, then the one it
// listens to: they become the program's receive and transmit identifiers.
void TakeGreeting(const CanMsg& frame)
{
    ProtocolFrame bytes;
    std::copy(frame.data, frame.data + 8, bytes.begin());
    const std::optional<Greeting> greeting = DecodeGreetingSignature(bytes);
    if (!greeting)
        return;
    InfoLine(" Got a HELLO: TxID=0x%03X RxID=0x%03X\n\r", unsigned{greeting->ecu_id}, unsigned{greeting->master_id});
    SetupSetRxMessageId(0, greeting->ecu_id);
    SetupSetTxMessageId(0, greeting->master_id);
}

}  // namespace

int ScanTarvoDevice(int, int, int event, void*, int, int)
{
    if (event != kEventTimerTick)
        return 0;
    const HCANCLIENT client = Getclient_handle();
    for (;;) {
        CanMsg frame;
        if (CAN_Read(client, &frame, nullptr, nullptr) != CAN_ERR_OK)
            break;  // empty, or no frame: the next tick reads on
        if (frame.msgtype == CAN_MSGTYPE_STATUS)
            ReportStatusFrame(frame);
        else if (frame.msgtype == CAN_MSGTYPE_STANDARD)
            TakeGreeting(frame);
        else
            ReportUnknownFrameType(frame);
    }
    return 0;
}
