#pragma once
// The driver's receive thread of this process: waits on the ports of every
// connected client and hands each batch of frames to its client at once,
// stamped with the driver clock, so nothing waits in the socket for the reader.
// Started with the first port it watches; stopped when destroyed.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/file_descriptor.h"
#include "platform/pcan/bus_status.h"
#include "platform/pcan/client.h"

namespace pcan {

class ReceiveThread {
public:
    explicit ReceiveThread(BusStatus& status) : status_(status) {}
    ~ReceiveThread();
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    bool watch(const std::shared_ptr<Client>& client, const std::shared_ptr<BusPort>& port, std::string* error);
    void unwatch(const BusPort* port);

private:
    struct Watched {
        std::shared_ptr<Client> client;
        std::shared_ptr<BusPort> port;
    };
    bool start(std::string* error);
    void run();

    BusStatus& status_;
    std::mutex mutex_;
    std::map<uint64_t, Watched> watched_;
    uint64_t next_id_ = 1;  // 0 is the wake-up descriptor
    FileDescriptor epoll_;
    FileDescriptor wake_;
    std::jthread thread_;
};

}  // namespace pcan
