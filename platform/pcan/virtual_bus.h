#pragma once
// One endpoint on a virtual CAN bus.
//
// A virtual bus named B is the directory $DEDID_PCAN_DIR/bus/B/. Every
// endpoint binds one Unix datagram socket "<pid>-<n>.sock" there. A datagram
// carries one or more 16-byte records in the layout of SocketCAN's can_frame:
// u32 identifier (little-endian, flags 0x80000000 extended, 0x40000000 remote,
// 0x20000000 error), length byte, three pad bytes, eight data bytes. Sending
// puts the frames into every other socket of the directory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/canframe/bus_frame.h"
#include "platform/canframe/bus_name.h"

namespace vbus {

// Records one datagram carries at most.
constexpr size_t kMaxRecordsPerDatagram = 64;

// $DEDID_PCAN_DIR, or /tmp/dedid-pcan-<uid> when unset.
std::string stateDirectory();
// stateDirectory()/bus/<name>
std::string busDirectory(const std::string& bus);

class Endpoint {
public:
    // Creates the bus directory when needed and binds a fresh socket in it.
    // Returns null and fills error when that fails.
    static std::unique_ptr<Endpoint> open(const std::string& bus, std::string* error);
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    const std::string& bus() const { return bus_; }
    const std::string& socketPath() const { return path_; }
    // Non-blocking descriptor to poll for readability.
    int fd() const { return fd_; }

    // Puts frames on the bus: every other endpoint receives them, in order.
    // Stale sockets (no listener) are removed. A receiver whose queue stays
    // full for one second misses these frames; that is counted in dropped().
    // Until it reads again, such a receiver misses frames without that wait.
    void send(const Frame* frames, size_t count);
    void send(const Frame& frame) { send(&frame, 1); }

    // Appends the frames of every datagram waiting now; returns how many it added.
    size_t receive(std::vector<Frame>& out);
    // Waits up to timeout_ms for at least one frame (-1: no limit).
    size_t receive(std::vector<Frame>& out, int timeout_ms);

    uint64_t dropped() const { return dropped_; }

private:
    Endpoint(std::string bus, std::string dir, std::string path, int fd);
    void refreshPeers();
    bool sendDatagram(const std::string& peer, const uint8_t* bytes, size_t size);

    std::string bus_;
    std::string dir_;
    std::string path_;
    int fd_;
    std::vector<std::string> peers_;
    std::set<std::string> stalled_;  // peers that let a whole retry time pass without reading
    int64_t peers_stamp_ = -1;       // directory mtime (ns) the peer list was read at
    uint64_t dropped_ = 0;
};

}  // namespace vbus
