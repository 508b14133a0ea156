#pragma once
// The driver state of this process behind the CAN_* operations: the device
// family, the client table, hardware handles, bus status and the two driver
// threads. The threads are declared last so they stop first at exit.
#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "platform/pcan/adapters.h"
#include "platform/pcan/bus_status.h"
#include "platform/pcan/client.h"
#include "platform/pcan/pcan.h"
#include "platform/pcan/receive_thread.h"
#include "platform/pcan/send_thread.h"

namespace pcan {

constexpr HCANCLIENT kMaxClients = 64;

struct Driver {
    std::mutex mutex;  // guards family and clients
    std::string family = "pcan_usb";
    std::array<std::shared_ptr<Client>, kMaxClients + 1> clients;  // index = handle
    AdapterHandles handles;
    BusStatus bus_status;
    SendThread sender;
    ReceiveThread receiver{bus_status};
};

Driver& driver();
// The client of that handle, or null.
std::shared_ptr<Client> findClient(HCANCLIENT handle);
// The adapter of a hardware handle in the family chosen by CAN_SetDeviceName.
uint32_t resolveHardware(HCANHW hw, Adapter& adapter);

}  // namespace pcan
