#pragma once
// Abstract CAN access of ValueDump. The operations keep their order so that
// every implementation lays out its table of operations the same way.
#include <cstdint>

#include "valuedump/can_frame.h"

class CTarvoCan {
public:
    // Results of the operations besides 0 for success, the same for every
    // implementation.
    static constexpr uint32_t kNotOpen = 1;         // no client, or Open failed
    static constexpr uint32_t kTransmitFailed = 3;  // or the receive event was refused
    static constexpr uint32_t kReceiveFailed = 4;   // or not a standard data frame of at most 8 bytes
    static constexpr uint32_t kNothingNew = 5;      // receive queue empty, tick interval not yet over
    static constexpr uint32_t kFilterFailed = 7;    // the identifier range was refused
    static constexpr uint32_t kStatusFrame = 16;    // a status frame of the driver was received

    virtual void Init() = 0;
    virtual bool IsOpen() = 0;
    virtual const char* GetErrorText() = 0;
    virtual uint32_t GetSystemTime(uint32_t* millis) = 0;
    virtual uint32_t Open(const char* net_name, int reset) = 0;
    virtual uint32_t Close() = 0;
    virtual uint32_t CreateReceiveEvent(int* event_fd) = 0;
    virtual uint32_t SetTickInterval(uint32_t millis) = 0;
    virtual uint32_t Reserved1(uint32_t a, uint32_t b, uint32_t c, uint32_t d) = 0;
    virtual uint32_t RegisterFilter(uint32_t first_id, uint32_t last_id) = 0;
    virtual uint32_t Reserved2(uint32_t a, uint32_t b) = 0;
    virtual uint32_t Write(const CanFrame* frame) = 0;
    virtual uint32_t Read(CanFrame* frame) = 0;
    // Declared last so the thirteen operations keep the first slots; virtual
    // because owners hold the object through this interface.
    virtual ~CTarvoCan() = default;
};
