#pragma once
// One endpoint on a virtual CAN bus.
//
// A virtual bus named B is the directory $DEDID_PCAN_DIR/bus/B/. Every
// endpoint binds one Unix datagram socket "<pid>-<n>.sock" there. A datagram
// carries one or more 16-byte records in the layout of SocketCAN's can_frame:
// u32 identifier (little-endian, flags 0x80000000 extended, 0x40000000 remote,
// 0x20000000 error), length byte, three pad bytes, eight data bytes. Sending
// puts the frames into every other socket of the directory.
//
// A sender that had to drop frames for a receiver (outbound_queue.h) tells it
// before its next frames: a record with identifier kMissedNoticeId whose data
// bytes 0..3 hold the number of frames missed (little-endian). The receiving
// endpoint counts them in missed() and hands no frame for the notice.
//
// The endpoint keeps an eye on its own socket file: when it or the bus
// directory is removed while the endpoint lives, the endpoint binds a new
// socket of the same name, so that the others find it again. When the whole
// driver state directory is gone, it says so on the error output instead.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/canframe/bus_frame.h"
#include "platform/canframe/bus_name.h"
#include "platform/file_descriptor.h"
#include "platform/pcan/outbound_queue.h"

namespace vbus {

constexpr uint32_t kMissedNoticeId = kErrorFlag | 0x00010000u;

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
    // Non-blocking descriptor to poll for readability: frames wait, or the
    // socket file changed. It stays the same when the socket is bound anew.
    int fd() const { return epoll_.get(); }

    // Sending may happen on several threads, and beside one thread that receives.

    // Puts frames on the bus: every other endpoint receives them, in order.
    // Waits for full receivers as outbound_queue.h tells; what is dropped is
    // counted in dropped().
    void send(const Frame* frames, size_t count);
    void send(const Frame& frame) { send(&frame, 1); }
    // Puts frames on the bus without waiting: frames for a full receiver wait
    // for it (report.waiting) until flush() gets them out or drops them.
    // Frames no receiver took (report.refused) count as not sent, not as dropped.
    SendReport post(const Frame* frames, size_t count);
    SendReport flush();

    // Appends the frames of every datagram waiting now; returns how many it added.
    size_t receive(std::vector<Frame>& out);
    // Waits up to timeout_ms for at least one frame (-1: no limit).
    size_t receive(std::vector<Frame>& out, int timeout_ms);

    // Frames this endpoint dropped for full receivers.
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
    // Frames the senders of the bus told this endpoint it missed.
    uint64_t missed() const { return missed_.load(std::memory_order_relaxed); }

private:
    struct Peer {
        FileDescriptor socket;  // connected to the peer's socket file
        OutboundQueue queue;
    };

    Endpoint(std::string bus, std::string dir, std::string path);
    // refusal_is_loss: frames no receiver took count as dropped, since the
    // caller is not told (send) rather than told they were not sent (post).
    SendReport put(const Frame* frames, size_t count, bool refusal_is_loss);
    bool bindSocket(std::string* error);
    void watchOwnFile();
    size_t checkOwnFile(std::vector<Frame>& out);
    size_t drain(int socket, std::vector<Frame>& out);
    void updatePeers();
    void listPeers();
    Delivery sendTo(const std::string& path, Peer& peer, const Frame* frames, size_t count);

    const std::string bus_;
    const std::string dir_;
    const std::string path_;
    FileDescriptor epoll_;  // the socket and the watch of the own file

    // Receiving side.
    FileDescriptor socket_;
    FileDescriptor own_watch_;
    int own_watch_id_ = -1;
    std::chrono::steady_clock::time_point own_file_checked_;
    std::atomic<uint64_t> missed_{0};

    // Sending side, under send_mutex_.
    std::mutex send_mutex_;
    FileDescriptor peer_watch_;
    int peer_watch_id_ = -1;
    bool peers_listed_ = false;
    std::map<std::string, Peer> peers_;  // by socket path
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace vbus
