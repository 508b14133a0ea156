#pragma once
// The driver's send thread of this process. CAN_Write only queues a frame;
// this thread puts the frames on their buses, all that gathered meanwhile in
// one go, so a fast writer fills multi-frame datagrams while a single frame
// still leaves at once. Started with the first frame; when destroyed it sends
// what is queued, then stops.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pcan/bus_port.h"

namespace pcan {

// Frames queued and not yet sent, over all clients, before CAN_Write refuses.
constexpr size_t kMaxPendingFrames = 65536;

class SendThread {
public:
    SendThread() = default;
    ~SendThread();
    SendThread(const SendThread&) = delete;
    SendThread& operator=(const SendThread&) = delete;

    // False when the queue is full.
    bool enqueue(const std::shared_ptr<BusPort>& port, const vbus::Frame& frame);

private:
    struct Outgoing {
        std::shared_ptr<BusPort> port;
        vbus::Frame frame;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Outgoing> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace pcan
