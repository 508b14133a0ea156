#pragma once
// The driver state of this process behind the CAN_* operations: the device
// family, the client table, hardware handles, bus status and the two driver
// threads. The threads are declared last so they stop first at exit.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/pcan/adapters.h"
#include "platform/pcan/backlog_thread.h"
#include "platform/pcan/bus_status.h"
#include "platform/pcan/client.h"
#include "platform/pcan/pcan.h"
#include "platform/pcan/receive_thread.h"

namespace pcan {

constexpr HCANCLIENT kMaxClients = 64;

struct Driver {
    std::mutex mutex;  // guards family, and the hand-out and removal of client handles
    std::string family = "pcan_usb";
    // Index = handle. Read without the lock, so that reading and writing
    // frames take no lock of the driver.
    std::array<std::atomic<std::shared_ptr<Client>>, kMaxClients + 1> clients;
    AdapterHandles handles;
    BusStatus bus_status;
    BacklogThread backlog;
    ReceiveThread receiver{bus_status};
};

Driver& driver();
// The client of that handle, or null.
std::shared_ptr<Client> findClient(HCANCLIENT handle);
// The adapter of a hardware handle in the family chosen by CAN_SetDeviceName.
uint32_t resolveHardware(HCANHW hw, Adapter& adapter);

}  // namespace pcan
