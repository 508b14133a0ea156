/*
 * On each tick of the asynchronous timer, AcyncTimerCallback advances a blink phase and shows the
 * adapter's bus status. It then drains the client's receive queue and sets the LEDs from whether a
 * data frame arrived. Drain sends status frames to ReportStatusFrame and data frames to
 * get_CANrxdata, where RouteFrame picks a protocol handler or a message group. While acquisition
 * runs, Drain also copies every frame into a batch that store_CANrxdata flushes to the receive
 * queue. The handlers are installed from another thread, so they are swapped and called under
 * handlers_mutex.
 */
#include "can/rx_dispatch.h"

#include <mutex>

#include "can/can_setup.h"
#include "can/rx_routing.h"
#include "can/shared_vars.h"
#include "can/status_lines.h"
#include "config/setup_registry.h"
#include "config/setup_tables.h"
#include "device/device_model.h"
#include "platform/debug_output.h"
#include "platform/pcan/pcan.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/info_line.h"
#include "ui/panel_handles.h"

namespace {

constexpr int kBlack = 0x000000;
constexpr int kRed = 0xFF0000;

// Guards both handlers while SetProtocolHandlers replaces them and get_CANrxdata calls one.
// Handlers run with this non-recursive lock held, so a handler must not call SetProtocolHandlers.
std::mutex handlers_mutex;
RxFrameHandler param_handler;
RxFrameHandler flash_handler;

// Kept from tick to tick; only the timer's thread touches them.
struct DispatcherState {
    // Counts ticks 0 to 4; blinkOn flips each time it wraps to 0, which is every 5 ticks (100 ms
    // at 20 ms per tick).
    int blinkDivider = 0;
    bool blinkOn = false;
    // Counts ticks 0 to 5; the TX LED toggles when it reaches 1, which is every 6 ticks.
    int txDivider = 0;
    bool txLed = false;
    // The number of ticks the RX LED may still light after the last data frame; reloaded to 5.
    int rxHold = 0;
    // Frames collected for acquisition; batchCount is the number filled, and it is always below
    // kRxBatchSize between calls.
    CanRxRecord batch[kRxBatchSize];
    int batchCount = 0;
};
DispatcherState state;

void ShowBusStatus(uint32_t status)
{
    const char* text = nullptr;
    switch (status) {
    case CAN_ERR_OK: text = "CAN status: OK"; break;
    case CAN_ERR_OVERRUN: text = "CAN status: OVERRUN"; break;
    case CAN_ERR_BUSHEAVY: text = "CAN status: BUSHEAVY"; break;
    case CAN_ERR_BUSOFF: text = "CAN status: BUSOFF"; break;
    case CAN_ERR_HWMISSING:
        text = "CAN status: No Hardware!";
        // Lost hardware also clears hw_handle, which marks the adapter as lost.
        Sethw_handle(0);
        break;
    // Codes not listed leave the status line as it was.
    default: return;
    }
    const int panel = GetcanPanel();
    SetCtrlVal(panel, CAN_PANEL_StatusLine, text);
    // Only OK shows in black; every listed error shows in red.
    SetCtrlAttribute(panel, CAN_PANEL_StatusLine, Attr::text_color, status == CAN_ERR_OK ? kBlack : kRed);
}

void CollectForAcquisition(const CanMsg& frame, const CanTimestamp& time)
{
    // Frames are collected only while acquisition runs and its file is below the size limit.
    if (!Getdata_acquisition_running() || Getdaq_file_exceeded())
        return;
    // A full batch is flushed at once, and store_CANrxdata returns 0, so the next write always has
    // room.
    state.batch[state.batchCount++] = CanRxRecord{frame, time};
    if (state.batchCount == kRxBatchSize)
        state.batchCount = store_CANrxdata(state.batch, state.batchCount);
}

// Reads the client until its queue is empty; true when a data frame came.
bool Drain()
{
    bool data_frame = false;
    const HCANCLIENT client = Getclient_handle();
    for (;;) {
        CanMsg frame;
        CanTimestamp time;
        const uint32_t rc = CAN_Read(client, &frame, nullptr, &time);
        // An empty queue is the normal end of the drain.
        if (rc == CAN_ERR_QRCVEMPTY)
            break;
        if (rc != CAN_ERR_OK) {
            // Not a frame: the drain of this tick ends so that it cannot loop.
            if (iDebugLevel & kDebugFrames)
                DebugPrintf("ASYNC_MSG_FILTER: CAN_Read result 0x%X\n", rc);
            break;
        }
        if (frame.msgtype == CAN_MSGTYPE_STATUS) {
            ReportStatusFrame(frame);
        } else if (frame.msgtype == CAN_MSGTYPE_STANDARD) {
            data_frame = true;
            get_CANrxdata(frame);
        } else {
            ReportUnknownFrameType(frame);
        }
        // Every frame read goes to acquisition, including status frames and unknown types.
        CollectForAcquisition(frame, time);
    }
    // The partial batch is flushed at the end of each drain, so collected frames never wait for
    // the next tick.
    state.batchCount = store_CANrxdata(state.batch, state.batchCount);
    return data_frame;
}

void ShowLeds(bool rx_active)
{
    const int panel = GetcanPanel();
    // When transmission is stopped or in TX-after-RX mode the TX LED is held off. Otherwise the
    // divider goes 1, 2, 3, 4, 5, 0, 1 and the LED toggles at each 1.
    if (Getstop() || SetupGetTxAfterRx()) {
        state.txLed = false;
    } else {
        state.txDivider = (state.txDivider + 1) % 6;
        if (state.txDivider == 1)
            state.txLed = !state.txLed;
    }
    Setstatus_tx_led(state.txLed);
    SetCtrlVal(panel, CAN_PANEL_TX_LED, state.txLed ? 1 : 0);

    if (rx_active)
        state.rxHold = 5;
    else if (state.rxHold > 0)
        --state.rxHold;
    // The RX LED blinks with blinkOn while the hold lasts. Example: a frame at tick t sets the
    // hold to 5; quiet ticks then count 4, 3, 2, 1, 0, so the LED may light at ticks t to t+4.
    const bool rx_led = state.rxHold != 0 && state.blinkOn;
    Setstatus_rx_led(rx_led);
    SetCtrlVal(panel, CAN_PANEL_RX_LED, rx_led ? 1 : 0);

    const bool acquiring = Getdata_acquisition_running() && !Getdaq_file_exceeded();
    SetCtrlVal(panel, CAN_PANEL_DATA_ACQUISITION_LED, acquiring ? 1 : 0);
}

}  // namespace

void SetProtocolHandlers(RxFrameHandler param, RxFrameHandler flash)
{
    std::lock_guard lock(handlers_mutex);
    param_handler = std::move(param);
    flash_handler = std::move(flash);
}

int AcyncTimerCallback(int, int, int event, void*, int, int)
{
    if (event != kEventTimerTick)
        return 0;
    state.blinkDivider = (state.blinkDivider + 1) % 5;
    if (state.blinkDivider == 0)
        state.blinkOn = !state.blinkOn;
    ShowBusStatus(CAN_Status(Gethw_handle()));
    // Cleared before the drain, so readers during the drain see 0 until this tick's result is
    // stored.
    Setrx_active(0);
    const bool rx_active = Drain();
    Setrx_active(rx_active);
    ShowLeds(rx_active);
    return 0;
}

void get_CANrxdata(CanMsg frame)
{
    // Both identifiers are loaded from their atomics once for each frame.
    const RxDecision decision =
        RouteFrame(frame, ulCanRxMessageIds, ulCanTxMessageIds, iMsgWindowEnabled != 0, stMdfGroups);
    switch (decision.route) {
    case RxRoute::OwnFrame: break;
    case RxRoute::ParamAnswer:
    case RxRoute::FlashAnswer: {
        std::lock_guard lock(handlers_mutex);
        const RxFrameHandler& handler = decision.route == RxRoute::ParamAnswer ? param_handler : flash_handler;
        // Before a handler is installed, its frames are dropped.
        if (handler)
            handler(frame);
        break;
    }
    // The line always names receive message 0, whichever frame arrived.
    case RxRoute::WrongLength: InfoLine(" Wrong data length of Message: %s\n\r", sCanRxMsgNames[0]); break;
    case RxRoute::MessageGroup: {
        std::array<uint8_t, 8> data{};
        // At most 8 bytes are copied; the rest of the array stays zero for shorter frames.
        std::copy(frame.data, frame.data + std::min<size_t>(frame.len, 8), data.begin());
        CountReceivedFrame(stMdfGroups[decision.group], data);
        break;
    }
    case RxRoute::Unclaimed: InfoLine(" Rx-message filtering failure!\n\r"); break;
    }
}

int store_CANrxdata(const CanRxRecord* records, int count)
{
    // This returns 0 on every path, and callers use that to reset their batch count.
    if (count == 0 || !tsqHandle)
        return 0;
    const size_t capacity = tsqHandle->Capacity();
    // The queue grows by one doubling per call, and only while it is below the limit. Example:
    // capacity 1024 with 100 free and 1024 records grows to 2048. At 65536 it stops growing, and
    // the queue's discard-oldest rule makes room instead.
    if (tsqHandle->FreeSpace() < static_cast<size_t>(count) && capacity < kReceiveQueueMaxItems) {
        tsqHandle->SetCapacity(capacity * 2);
        if (iDebugLevel & kDebugAcquisition)
            DebugPrintf("TSQ_GROW: Thread save queue has been growed from %i to %i items\n", static_cast<int>(capacity),
                        static_cast<int>(capacity * 2));
    }
    tsqHandle->Write(records, static_cast<size_t>(count), 10);
    return 0;
}
