#pragma once
// One client of this process: its receive queue, filter, options and, while
// connected, its connection. The queue, filter and reception event are guarded
// by mutex; the connection is published atomically, so that writing a frame
// takes no lock of the client.
#include <atomic>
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

// A client's attachment to a net: the port on its adapter's bus and its mark.
struct Connection {
    Connection(uint8_t net_number, std::shared_ptr<BusPort> bus_port, std::unique_ptr<ConnectionMark> connection_mark,
               std::string adapter_family, std::string adapter_identity);

    // False once the adapter has left the adapter list (or its interface is
    // gone). The list is read again at most every kAdapterCheckInterval.
    bool adapterPresent();
    void adapterGone() { adapter_present.store(false, std::memory_order_relaxed); }

    const uint8_t net;
    const std::shared_ptr<BusPort> port;
    const std::unique_ptr<ConnectionMark> mark;
    const std::string family;
    const std::string identity;
    std::atomic<bool> adapter_present{true};
    std::atomic<int64_t> adapter_checked_ns;
    std::atomic<bool> retrying{false};  // handed to the backlog thread
};

struct Client {
    explicit Client(std::string client_name) : name(std::move(client_name)) {}
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Queues msg when it passes the filter; true when it did. Caller holds mutex.
    bool offer(const CanMsg& msg, const CanTimestamp& time, uint8_t net);
    // Tells the reception event, if one is set, that frames wait. Caller holds mutex.
    void signal();
    // Replaces the reception event by a duplicate of fd (-1: none). Caller holds mutex.
    bool setEvent(int fd);
    // Counts frames of this client that were dropped for full receivers, and
    // when a loss begins, queues a status frame with the transmit-queue-full
    // bit, unless the writer was told by the result of CAN_Write.
    void reportTransmitLoss(const Connection& connection, const vbus::SendReport& report, bool writer_told);

    std::mutex mutex;
    const std::string name;
    ClientQueue queue;
    ClientFilter filter;
    std::atomic<bool> self_receive{false};
    FileDescriptor event;  // our own duplicate, so the caller may close theirs at any time
    std::atomic<std::shared_ptr<Connection>> connection;
};

// Hands frames received on port to the client, all with one receive time;
// status events also update the bus status. Frames of a port the client has
// left meanwhile (disconnected, or connected elsewhere) are not its own any more.
void receiveFromBus(Client& client, const BusPort& port, BusStatus& status, const std::vector<vbus::Frame>& frames,
                    const CanTimestamp& time);

}  // namespace pcan
