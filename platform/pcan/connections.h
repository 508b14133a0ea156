#pragma once
// Which nets have connected clients, across processes.
//
// A connected client holds a file connections/<net>/<pid>-<n> of the driver
// state with a shared flock on it. The lock dies with the process, so a file
// that can be locked exclusively belongs to a client that is gone: it is stale
// and removed when found. Marks are created and nets removed under the state
// lock, so a net cannot vanish while a client connects to it.
#include <cstdint>
#include <memory>
#include <string>

namespace pcan {

class ConnectionMark {
public:
    static std::unique_ptr<ConnectionMark> create(uint8_t net, std::string* error);
    ~ConnectionMark();
    ConnectionMark(const ConnectionMark&) = delete;
    ConnectionMark& operator=(const ConnectionMark&) = delete;

private:
    ConnectionMark(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

// True while some client of some process is connected to the net.
bool netIsActive(uint8_t net);

}  // namespace pcan
