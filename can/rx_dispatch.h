#pragma once
// The receive dispatcher: every 20 ms, on the asynchronous timer's thread, it
// shows the bus status, drains the client's receive queue, routes each data
// frame, collects every frame for acquisition while it runs and drives the
// three LEDs of the main panel.
#include <functional>

#include "platform/canframe/can_records.h"

// The handlers of the parameter and flash protocols; installed by the shell
// before the timer starts (the protocols build on the CAN access, not the
// other way round).
using RxFrameHandler = std::function<void(CanMsg)>;
void SetProtocolHandlers(RxFrameHandler param, RxFrameHandler flash);

// Records of one acquisition batch at most.
constexpr int kRxBatchSize = 1024;
// The receive queue grows by doubling up to this many records.
constexpr size_t kReceiveQueueMaxItems = 65536;

// The timer callback; acts on the tick event only.
int AcyncTimerCallback(int reserved, int timer, int event, void* callbackData, int eventData1, int eventData2);
// Routes one received data frame.
void get_CANrxdata(CanMsg frame);
// Appends a batch to the receive queue, growing it when it lacks room; 0.
int store_CANrxdata(const CanRxRecord* records, int count);
