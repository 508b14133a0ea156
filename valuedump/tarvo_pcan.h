#pragma once
// CTarvoCan on a net of the CAN driver layer, as a client of its own.
#include <cstdint>

#include "platform/file_descriptor.h"
#include "platform/pcan/pcan.h"
#include "valuedump/tarvo_can.h"

class CTarvoPCan : public CTarvoCan {
public:
    CTarvoPCan() { Init(); }
    ~CTarvoPCan() override = default;

    void Init() override;
    bool IsOpen() override;
    const char* GetErrorText() override;
    uint32_t GetSystemTime(uint32_t* millis) override;
    // Joins the named net (at most kMaxNetNameLength characters) and sets up
    // exact filtering and reception of the client's own frames.
    uint32_t Open(const char* net_name, int reset) override;
    uint32_t Close() override;
    // An eventfd that the driver signals on reception.
    uint32_t CreateReceiveEvent(int* event_fd) override;
    uint32_t SetTickInterval(uint32_t millis) override;
    uint32_t Reserved1(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
    uint32_t RegisterFilter(uint32_t first_id, uint32_t last_id) override;
    uint32_t Reserved2(uint32_t a, uint32_t b) override;
    uint32_t Write(const CanFrame* frame) override;
    // Returns 5 while nothing is received, and an empty frame with identifier
    // 0 once per tick interval.
    uint32_t Read(CanFrame* frame) override;

    static constexpr int kMaxNetNameLength = 19;

private:
    // Keeps the status of a driver call so that GetErrorText describes it.
    uint32_t Track(uint32_t status);

    uint32_t m_lastTickTime;
    uint32_t m_tickInterval;
    FileDescriptor m_receiveEvent;  // the eventfd of CreateReceiveEvent
    HCANCLIENT m_client;
    HCANNET m_net;
    HCANHW m_hardware;  // passed to the hardware reset of Open
    char m_netName[kMaxNetNameLength + 1];
    uint32_t m_lastStatus;
    bool m_ownErrorText;  // m_errorText explains a refusal of our own, not a driver status
    char m_errorText[256];
};
