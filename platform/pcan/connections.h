#pragma once
// Which nets have connected clients, across processes.
//
// A connected client holds a file connections/<net>/<pid>-<n> of the driver
// state with a shared flock on it. The lock dies with the process, so a file
// that can be locked exclusively belongs to a client that is gone: it is stale
// and removed when found. Marks are created and nets removed under the state
// lock, so a net cannot vanish while a client connects to it.
//
// The file holds what others may want to know of the client: bytes 0..7 the
// number of frames it wrote that were dropped for full receivers (native
// 64-bit, updated in place through a shared mapping), then the client's name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

namespace pcan {

class ConnectionMark {
public:
    static std::unique_ptr<ConnectionMark> create(uint8_t net, const std::string& client_name, std::string* error);
    ~ConnectionMark();
    ConnectionMark(const ConnectionMark&) = delete;
    ConnectionMark& operator=(const ConnectionMark&) = delete;

    void addTransmitDrops(uint64_t count);
    uint64_t transmitDrops() const;

private:
    ConnectionMark(FileDescriptor file, std::string path, uint64_t* counter)
        : file_(std::move(file)),
          path_(std::move(path)),
          counter_(counter)
    {}
    FileDescriptor file_;
    std::string path_;
    uint64_t* counter_;  // in the shared mapping of the file
};

// True while some client of some process is connected to the net.
bool netIsActive(uint8_t net);

struct ConnectedClient {
    uint8_t net = 0;
    std::string mark;  // "<pid>-<n>"
    std::string name;
    uint64_t transmit_drops = 0;
};

// The clients connected now, by net.
std::vector<ConnectedClient> connectedClients();

}  // namespace pcan
