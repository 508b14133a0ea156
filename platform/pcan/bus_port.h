#pragma once
// A client's attachment to the bus of its adapter: a virtual-bus endpoint or a
// raw SocketCAN socket. Frames travel as vbus::Frame; a bus status event is an
// error-flagged frame whose data byte 3 is the status byte, whatever the back end.
// receive() runs on the driver's receive thread; send() on the threads that
// write, and flush() on the driver's backlog thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pcan/virtual_bus.h"

namespace pcan {

struct Adapter;

class BusPort {
public:
    virtual ~BusPort() = default;
    // Non-blocking descriptor that becomes readable when frames wait.
    virtual int fd() const = 0;
    // Names the bus: equal for every port on the same bus.
    virtual const std::string& busKey() const = 0;
    // Appends the frames waiting now. A port told that it missed frames
    // appends a status event with the overrun bit.
    virtual void receive(std::vector<vbus::Frame>& out) = 0;
    // Puts frames on the bus without waiting: frames for a full receiver wait
    // (report.waiting) until flush() gets them out or drops them.
    virtual vbus::SendReport send(const vbus::Frame* frames, size_t count) = 0;
    virtual vbus::SendReport flush() = 0;
    // True when the bus itself hands the client its own frames once enabled;
    // otherwise the driver delivers them at write time.
    virtual bool echoesOwnFrames() const { return false; }
    virtual void setSelfReceive(bool) {}
};

// Opens a port on the adapter's bus; returns a CAN_ERR_* code.
uint32_t openBusPort(const Adapter& adapter, std::unique_ptr<BusPort>& port, std::string* detail);

}  // namespace pcan
