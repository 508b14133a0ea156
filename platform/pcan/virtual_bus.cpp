#include "platform/pcan/virtual_bus.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/pcan/state_files.h"

namespace vbus {
namespace {

// How long a full receiver is retried before the frames are dropped for it.
constexpr auto kFullReceiverPatience = std::chrono::seconds(1);
// Directory time stamps have the granularity of a kernel tick, so a peer that
// binds right after a scan can leave the time stamp unchanged. While the
// directory changed this recently, its listing is read again at every send.
constexpr int64_t kUnsettledDirectoryNs = 50'000'000;
constexpr int kSocketBufferBytes = 4 << 20;

std::atomic<unsigned> endpoint_counter{0};

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int64_t nowRealtimeNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string stateDirectory()
{
    const char* configured = std::getenv("DEDID_PCAN_DIR");
    if (configured && *configured)
        return configured;
    return "/tmp/dedid-pcan-" + std::to_string(::getuid());
}

std::string busDirectory(const std::string& bus)
{
    return stateDirectory() + "/bus/" + bus;
}

std::unique_ptr<Endpoint> Endpoint::open(const std::string& bus, std::string* error)
{
    if (!isValidBusName(bus)) {
        if (error)
            *error = "invalid bus name '" + bus + "'";
        return nullptr;
    }
    const std::string dir = busDirectory(bus);
    if (!pcan::makeDirectories(dir, error))
        return nullptr;

    const std::string path =
        dir + "/" + std::to_string(::getpid()) + "-" + std::to_string(endpoint_counter++) + ".sock";
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        if (error)
            *error = "socket path too long: " + path;
        return nullptr;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("cannot create socket: ") + std::strerror(errno);
        return nullptr;
    }
    // A file of that name is left from a process that had our pid before.
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (error)
            *error = "cannot bind " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    const int size = kSocketBufferBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    return std::unique_ptr<Endpoint>(new Endpoint(bus, dir, path, fd));
}

Endpoint::Endpoint(std::string bus, std::string dir, std::string path, int fd)
    : bus_(std::move(bus)),
      dir_(std::move(dir)),
      path_(std::move(path)),
      fd_(fd)
{}

Endpoint::~Endpoint()
{
    ::close(fd_);
    ::unlink(path_.c_str());
}

void Endpoint::refreshPeers()
{
    struct stat info;
    if (::stat(dir_.c_str(), &info) != 0)
        return;
    const int64_t stamp = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    if (stamp == peers_stamp_ && nowRealtimeNs() - stamp > kUnsettledDirectoryNs)
        return;
    DIR* listing = ::opendir(dir_.c_str());
    if (!listing)
        return;
    peers_.clear();
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".sock") != 0)
            continue;
        std::string peer = dir_ + "/" + name;
        if (peer != path_)
            peers_.push_back(std::move(peer));
    }
    ::closedir(listing);
    std::erase_if(stalled_, [&](const std::string& peer) {
        return std::find(peers_.begin(), peers_.end(), peer) == peers_.end();
    });
    peers_stamp_ = stamp;
}

// Returns false when the peer is gone for good (stale), true otherwise.
bool Endpoint::sendDatagram(const std::string& peer, const uint8_t* bytes, size_t size)
{
    sockaddr_un address;
    if (!fillAddress(peer, address))
        return false;
    // A peer that once let a whole second pass without reading gets one try
    // per datagram until it reads again: waiting a second for every datagram
    // would stall the bus for everyone else, and a process's exit with it.
    const bool stalled = stalled_.count(peer) != 0;
    auto deadline = std::chrono::steady_clock::time_point{};
    auto pause = std::chrono::microseconds(20);
    for (;;) {
        const ssize_t sent =
            ::sendto(fd_, bytes, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        if (sent >= 0) {
            stalled_.erase(peer);
            return true;
        }
        if (errno == ECONNREFUSED || errno == ENOENT || errno == ENOTSOCK) {
            ::unlink(peer.c_str());
            stalled_.erase(peer);
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) {
            ++dropped_;
            return true;
        }
        // The receiver's queue is full: give it time to catch up.
        const auto now = std::chrono::steady_clock::now();
        if (deadline == std::chrono::steady_clock::time_point{})
            deadline = now + kFullReceiverPatience;
        if (stalled || now >= deadline) {
            ++dropped_;
            stalled_.insert(peer);
            return true;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
}

void Endpoint::send(const Frame* frames, size_t count)
{
    refreshPeers();
    uint8_t datagram[kRecordSize * kMaxRecordsPerDatagram];
    for (size_t first = 0; first < count; first += kMaxRecordsPerDatagram) {
        const size_t n = std::min(count - first, kMaxRecordsPerDatagram);
        for (size_t i = 0; i < n; ++i)
            encodeRecord(frames[first + i], datagram + i * kRecordSize);
        std::erase_if(peers_, [&](const std::string& peer) { return !sendDatagram(peer, datagram, n * kRecordSize); });
    }
}

size_t Endpoint::receive(std::vector<Frame>& out)
{
    uint8_t datagram[kRecordSize * kMaxRecordsPerDatagram];
    size_t added = 0;
    for (;;) {
        const ssize_t size = ::recv(fd_, datagram, sizeof(datagram), MSG_DONTWAIT);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            return added;
        }
        // Trailing bytes of a partial record are not a frame.
        for (size_t offset = 0; offset + kRecordSize <= static_cast<size_t>(size); offset += kRecordSize) {
            const Frame frame = decodeRecord(datagram + offset);
            if (frame.len > 8)
                continue;  // no CAN frame has more than eight data bytes
            out.push_back(frame);
            ++added;
        }
    }
}

size_t Endpoint::receive(std::vector<Frame>& out, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (const size_t added = receive(out))
            return added;
        int wait = -1;
        if (timeout_ms >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return 0;
            wait = static_cast<int>(left.count()) + 1;
        }
        pollfd descriptor{fd_, POLLIN, 0};
        ::poll(&descriptor, 1, wait);
    }
}

}  // namespace vbus
