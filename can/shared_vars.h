#pragma once
// Handles and flags shared by the user-interface thread and the receive
// thread, each behind its own lock, and the receive queue that carries frames
// from the receive thread to acquisition. The panel handles live beside the
// user-interface run-time (ui/panel_handles.h).
//
// Every variable NAME of the list below has the accessors
//     void SetNAME(type value);   // stores under the variable's lock
//     type GetNAME();             // returns a copy taken under the lock
// for instance Setclient_handle, Getstop.
#include <cstdint>
#include <memory>

#include "platform/thread_safe_queue.h"

#define DEDID_SHARED_VARIABLES(X)                                                        \
    X(uint8_t, client_handle)            /* CAN client */                                \
    X(uint8_t, net_handle)               /* CAN net */                                   \
    X(uint8_t, hw_handle)                /* CAN adapter, 0 = none or lost */             \
    X(uint8_t, stop)                     /* transmission stopped */                      \
    X(uint8_t, data_acquisition_running) /* acquisition runs */                          \
    X(uint8_t, daq_file_exceeded)        /* acquisition file reached its size limit */   \
    X(int16_t, rx_active)                /* a data frame arrived in this receive tick */ \
    X(int16_t, status_rx_led)                                                            \
    X(int16_t, status_tx_led)                                                            \
    X(int, async_timer_ID)

#define DEDID_DECLARE_SHARED_ACCESSORS(type, name) \
    void Set##name(type value);                    \
    type Get##name();
DEDID_SHARED_VARIABLES(DEDID_DECLARE_SHARED_ACCESSORS)
#undef DEDID_DECLARE_SHARED_ACCESSORS

// Receive queue of CanRxRecord items; written only by the receive thread,
// read only by acquisition. Exists between CreateSharedVariables and
// DiscardSharedVariables, which run while no other thread uses it.
extern std::unique_ptr<ThreadSafeQueue> tsqHandle;

constexpr size_t kReceiveQueueStartItems = 1024;

// At program start: every shared variable becomes 0 and the receive queue is
// created empty with room for kReceiveQueueStartItems records; a write into
// the full queue drops the oldest records.
void CreateSharedVariables();
// At program end: the receive queue goes away and the variables return to 0.
void DiscardSharedVariables();
