#include "platform/pcan/virtual_bus.h"

#include <dirent.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/pcan/state_files.h"

namespace vbus {
namespace {

constexpr int kSocketBufferBytes = 4 << 20;
constexpr auto kOwnFileCheckInterval = std::chrono::milliseconds(100);
constexpr uint32_t kOwnFileEvents = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kPeerEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Events that tell the watched directory itself is gone (or events were lost).
constexpr uint32_t kDirectoryGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW;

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

std::string fileName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

bool isSocketName(const std::string& name)
{
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0;
}

// Calls seen(event) for each event waiting on the inotify descriptor.
template <typename Seen>
void readEvents(int fd, Seen seen)
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t size = ::read(fd, buffer, sizeof(buffer));
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            return;
        for (ssize_t offset = 0; offset < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            seen(*event);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// A socket connected to the socket file at path; invalid when nobody listens there.
FileDescriptor connectTo(const std::string& path, int& error)
{
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        error = ENAMETOOLONG;
        return {};
    }
    FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid() || ::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        error = errno;
        return {};
    }
    return socket;
}

Frame missedNotice(uint64_t missed)
{
    Frame notice;
    notice.id = kMissedNoticeId;
    notice.len = 4;
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(missed, UINT32_MAX));
    for (int i = 0; i < 4; ++i)
        notice.data[i] = static_cast<uint8_t>(count >> (8 * i));
    return notice;
}

uint64_t missedCount(const Frame& notice)
{
    uint32_t count = 0;
    for (int i = 0; i < 4; ++i)
        count |= uint32_t{notice.data[i]} << (8 * i);
    return count;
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
    std::unique_ptr<Endpoint> endpoint(new Endpoint(bus, dir, path));
    endpoint->epoll_.reset(::epoll_create1(EPOLL_CLOEXEC));
    endpoint->own_watch_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    endpoint->peer_watch_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    epoll_event event{};
    event.events = EPOLLIN;
    if (!endpoint->epoll_.valid() || !endpoint->own_watch_.valid() || !endpoint->peer_watch_.valid() ||
        ::epoll_ctl(endpoint->epoll_.get(), EPOLL_CTL_ADD, endpoint->own_watch_.get(), &event) != 0) {
        if (error)
            *error = std::string("cannot watch the bus directory: ") + std::strerror(errno);
        return nullptr;
    }
    if (!endpoint->bindSocket(error))
        return nullptr;
    endpoint->watchOwnFile();
    endpoint->peer_watch_id_ = ::inotify_add_watch(endpoint->peer_watch_.get(), dir.c_str(), kPeerEvents);
    return endpoint;
}

Endpoint::Endpoint(std::string bus, std::string dir, std::string path)
    : bus_(std::move(bus)),
      dir_(std::move(dir)),
      path_(std::move(path))
{}

Endpoint::~Endpoint()
{
    ::unlink(path_.c_str());
}

// Binds a new socket to the own path and puts it in place of the old one.
bool Endpoint::bindSocket(std::string* error)
{
    sockaddr_un address;
    fillAddress(path_, address);
    FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid()) {
        if (error)
            *error = std::string("cannot create socket: ") + std::strerror(errno);
        return false;
    }
    // A file of that name is left from a process that had our pid before, or
    // from this endpoint's former socket.
    ::unlink(path_.c_str());
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (error)
            *error = "cannot bind " + path_ + ": " + std::strerror(errno);
        return false;
    }
    const int size = kSocketBufferBytes;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    epoll_event event{};
    event.events = EPOLLIN;
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, socket.get(), &event) != 0) {
        if (error)
            *error = std::string("cannot watch the socket: ") + std::strerror(errno);
        return false;
    }
    if (socket_.valid())
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, socket_.get(), nullptr);
    std::swap(socket_, socket);
    return true;
}

void Endpoint::watchOwnFile()
{
    own_watch_id_ = ::inotify_add_watch(own_watch_.get(), dir_.c_str(), kOwnFileEvents);
}

// When the own socket file or the bus directory was removed, the others can
// no longer find this endpoint: binds a new socket of the same name (in a new
// directory, if need be). Frames still waiting in the old socket go to out.
size_t Endpoint::checkOwnFile(std::vector<Frame>& out)
{
    bool gone = false;
    const std::string own_name = fileName(path_);
    readEvents(own_watch_.get(), [&](const inotify_event& event) {
        if (event.mask & kDirectoryGone)
            gone = true;
        else if (event.len > 0 && own_name == event.name)
            gone = true;
    });
    if (!gone)
        return 0;
    std::string error;
    // The bus folder is made again, but not the driver state folder: without
    // it the nets and adapters are gone too, and this endpoint ends.
    const std::string state_dir = dir_.substr(0, dir_.size() - bus_.size() - std::strlen("/bus/"));
    struct stat info;
    if (::stat(state_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        error = "the driver state folder " + state_dir + " is gone";
    FileDescriptor old = std::move(socket_);
    if (!error.empty() || !pcan::makeDirectories(dir_, &error) || !bindSocket(&error)) {
        std::fprintf(stderr, "virtual bus %s: the socket file was removed and cannot be made again: %s\n", bus_.c_str(),
                     error.c_str());
        socket_ = std::move(old);
        return 0;
    }
    watchOwnFile();
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, old.get(), nullptr);
    // From now on a sender still connected to the old socket is refused and
    // connects to the new one; what reached the old socket before is read here.
    ::shutdown(old.get(), SHUT_RD);
    return drain(old.get(), out);
}

void Endpoint::updatePeers()
{
    if (peer_watch_id_ >= 0) {
        readEvents(peer_watch_.get(), [&](const inotify_event& event) {
            peers_listed_ = false;
            if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
                peer_watch_id_ = -1;
        });
    }
    if (peer_watch_id_ < 0) {
        // The directory went away: watch it again once it is back.
        peer_watch_id_ = ::inotify_add_watch(peer_watch_.get(), dir_.c_str(), kPeerEvents);
        if (peer_watch_id_ < 0)
            return;
        peers_listed_ = false;
    }
    if (!peers_listed_)
        listPeers();
}

void Endpoint::listPeers()
{
    DIR* listing = ::opendir(dir_.c_str());
    if (!listing)
        return;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        const std::string path = dir_ + "/" + name;
        if (isSocketName(name) && path != path_ && peers_.count(path) == 0)
            found.push_back(path);
    }
    ::closedir(listing);
    peers_listed_ = true;
    for (const std::string& path : found) {
        int error = 0;
        FileDescriptor socket = connectTo(path, error);
        if (socket.valid())
            peers_.emplace(path, Peer{std::move(socket), OutboundQueue(missedNotice)});
        else if (error == ECONNREFUSED)
            ::unlink(path.c_str());  // nobody listens: left by a process that ended
    }
}

Delivery Endpoint::sendTo(const std::string& path, Peer& peer, const Frame* frames, size_t count)
{
    uint8_t datagram[kRecordSize * kMaxRecordsPerDatagram];
    for (size_t i = 0; i < count; ++i)
        encodeRecord(frames[i], datagram + i * kRecordSize);
    bool reconnected = false;
    for (;;) {
        if (::send(peer.socket.get(), datagram, count * kRecordSize, MSG_DONTWAIT | MSG_NOSIGNAL) >= 0)
            return Delivery::sent;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS)
            return Delivery::full;
        if (error != ECONNREFUSED && error != ENOTCONN && error != ECONNRESET && error != EPIPE)
            return Delivery::full;  // tried again later, and dropped when it persists
        // The socket we knew is closed; the peer may have bound a new one of that name.
        int connect_error = 0;
        FileDescriptor socket = reconnected ? FileDescriptor() : connectTo(path, connect_error);
        if (!socket.valid()) {
            if (connect_error == ECONNREFUSED)
                ::unlink(path.c_str());
            return Delivery::gone;
        }
        peer.socket = std::move(socket);
        reconnected = true;
    }
}

SendReport Endpoint::post(const Frame* frames, size_t count)
{
    return put(frames, count, false);
}

SendReport Endpoint::put(const Frame* frames, size_t count, bool refusal_is_loss)
{
    std::lock_guard<std::mutex> lock(send_mutex_);
    updatePeers();
    const auto now = OutboundQueue::Clock::now();
    SendReport report;
    bool any_receiver = false, taken = false;
    for (auto it = peers_.begin(); it != peers_.end();) {
        SendReport peer_report;
        auto send = [&](const Frame* f, size_t n) { return sendTo(it->first, it->second, f, n); };
        const size_t took = it->second.queue.offer(frames, count, send, now, peer_report);
        if (peer_report.gone) {
            it = peers_.erase(it);  // the receiver left the bus: nothing is lost for it
            continue;
        }
        any_receiver = true;
        taken |= took > 0;
        report.add(peer_report);
        ++it;
    }
    report.refused = any_receiver && !taken && count > 0;
    if (report.refused && !refusal_is_loss) {
        for (auto& [path, peer] : peers_)
            peer.queue.unsent(count);
        report.dropped = 0;
        report.loss_began = false;
    }
    dropped_.fetch_add(report.dropped, std::memory_order_relaxed);
    return report;
}

SendReport Endpoint::flush()
{
    std::lock_guard<std::mutex> lock(send_mutex_);
    const auto now = OutboundQueue::Clock::now();
    SendReport report;
    for (auto it = peers_.begin(); it != peers_.end();) {
        SendReport peer_report;
        if (it->second.queue.waiting()) {
            auto send = [&](const Frame* f, size_t n) { return sendTo(it->first, it->second, f, n); };
            it->second.queue.retry(send, now, peer_report);
        }
        if (peer_report.gone) {
            it = peers_.erase(it);
            continue;
        }
        report.add(peer_report);
        ++it;
    }
    dropped_.fetch_add(report.dropped, std::memory_order_relaxed);
    return report;
}

void Endpoint::send(const Frame* frames, size_t count)
{
    SendReport report = put(frames, count, true);
    auto pause = std::chrono::microseconds(20);
    while (report.waiting) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(1000));
        report = flush();
    }
}

// The watch of the own file is read when no frame came, or at least every
// kOwnFileCheckInterval under steady traffic: the descriptor stays readable
// while a watch event waits, so a wake-up for the watch alone brings no frame.
size_t Endpoint::receive(std::vector<Frame>& out)
{
    const size_t added = drain(socket_.get(), out);
    const auto now = std::chrono::steady_clock::now();
    if (added > 0 && now - own_file_checked_ < kOwnFileCheckInterval)
        return added;
    own_file_checked_ = now;
    return added + checkOwnFile(out);
}

size_t Endpoint::drain(int socket, std::vector<Frame>& out)
{
    uint8_t datagram[kRecordSize * kMaxRecordsPerDatagram];
    size_t added = 0;
    for (;;) {
        const ssize_t size = ::recv(socket, datagram, sizeof(datagram), MSG_DONTWAIT);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            return added;  // an empty datagram also ends the turn: the descriptor stays readable
        // Trailing bytes of a partial record are not a frame.
        for (size_t offset = 0; offset + kRecordSize <= static_cast<size_t>(size); offset += kRecordSize) {
            const Frame frame = decodeRecord(datagram + offset);
            if (frame.id == kMissedNoticeId) {
                missed_.fetch_add(missedCount(frame), std::memory_order_relaxed);
                continue;
            }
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
        pollfd descriptor{fd(), POLLIN, 0};
        ::poll(&descriptor, 1, wait);
    }
}

}  // namespace vbus
