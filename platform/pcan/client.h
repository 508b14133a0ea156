#pragma once
// One client of this process: its receive queue, filter, options and, while
// connected, its bus port and connection mark. Every field is guarded by mutex.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/pcan/bus_port.h"
#include "platform/pcan/bus_status.h"
#include "platform/pcan/client_filter.h"
#include "platform/pcan/client_queue.h"
#include "platform/pcan/connections.h"

namespace pcan {

struct Client {
    explicit Client(std::string client_name) : name(std::move(client_name)) {}
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Queues msg when it passes the filter; true when it did. Caller holds mutex.
    bool offer(const CanMsg& msg, const CanTimestamp& time);
    // Tells the reception event, if one is set, that frames wait. Caller holds mutex.
    void signal();
    // Replaces the reception event by a duplicate of fd (-1: none).
    bool setEvent(int fd);

    std::mutex mutex;
    std::string name;
    ClientQueue queue;
    ClientFilter filter;
    bool self_receive = false;
    int event_fd = -1;  // our own duplicate, so the caller may close theirs at any time
    uint8_t net = 0;
    std::shared_ptr<BusPort> port;
    std::unique_ptr<ConnectionMark> mark;
};

// Hands frames received on port to the client, all with one receive time;
// status events also update the bus status. Frames of a port the client has
// left meanwhile (disconnected, or connected elsewhere) are not its own any more.
void receiveFromBus(Client& client, const BusPort& port, BusStatus& status, const std::vector<vbus::Frame>& frames,
                    const CanTimestamp& time);

}  // namespace pcan
