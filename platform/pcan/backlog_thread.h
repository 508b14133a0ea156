#pragma once
// The driver's backlog thread of this process. CAN_Write sends from the
// writer's thread; frames a full receiver had no room for wait in the port
// (outbound_queue.h). This thread gets them out when the writer stops writing,
// and reports the frames dropped meanwhile to the client that wrote them.
// Started with the first waiting frame; when destroyed it sends what waits
// (at most the receivers' patience), then stops.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/pcan/client.h"

namespace pcan {

class BacklogThread {
public:
    BacklogThread() = default;
    BacklogThread(const BacklogThread&) = delete;
    BacklogThread& operator=(const BacklogThread&) = delete;

    // Looks after the connection's waiting frames until they are out or dropped.
    void add(const std::shared_ptr<Client>& client, const std::shared_ptr<Connection>& connection);

private:
    struct Waiting {
        std::shared_ptr<Client> client;
        std::shared_ptr<Connection> connection;
    };
    void run(std::stop_token stop);
    // False when nothing waits any more.
    bool retry(const Waiting& waiting);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::vector<Waiting> added_;
    std::jthread thread_;  // last: stops before the members it uses go
};

}  // namespace pcan
