/*
 * Runs one epoll loop that drains the bus ports of connected clients and hands their frames to
 * receiveFromBus, stamped with the driver clock. watch registers a client and port under a fresh
 * id. The first watch also starts the thread and its epoll and eventfd descriptors. unwatch
 * removes a port again. Id 0 belongs to the eventfd, which the destructor writes to so the loop
 * returns before the join. The map of watched entries is shared with the loop under mutex_, and
 * the loop copies an entry out before reading.
 */
#include "platform/pcan/receive_thread.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/pcan/driver_clock.h"

namespace pcan {

ReceiveThread::~ReceiveThread()
{
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // Any nonzero 8-byte write makes the eventfd readable, so the loop sees id 0 and returns
        // and join does not block; the write result is ignored.
        [[maybe_unused]] const ssize_t ignored = ::write(wake_.get(), &one, sizeof(one));
        thread_.join();
    }
}

// Both descriptors or neither: a failed start leaves nothing open behind.
bool ReceiveThread::start(std::string* error)
{
    FileDescriptor epoll(::epoll_create1(EPOLL_CLOEXEC));
    FileDescriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = 0;
    // The eventfd is registered with id 0, which watch never hands out because next_id_ starts at
    // 1.
    if (!epoll.valid() || !wake.valid() || ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, wake.get(), &event) != 0) {
        if (error)
            *error = std::string("cannot start the receive thread: ") + std::strerror(errno);
        return false;
    }
    // Members are assigned only after every step succeeded; on failure the local FileDescriptors
    // close whatever was opened.
    epoll_ = std::move(epoll);
    wake_ = std::move(wake);
    // The thread starts last, once epoll_ and wake_ hold the descriptors run uses.
    thread_ = std::jthread([this] { run(); });
    return true;
}

bool ReceiveThread::watch(const std::shared_ptr<Client>& client, const std::shared_ptr<BusPort>& port,
                          std::string* error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The start happens under mutex_, so concurrent first watches start the thread once; a failed
    // start leaves it unstarted, and the next watch tries again.
    if (!thread_.joinable() && !start(error))
        return false;
    const uint64_t id = next_id_++;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = id;
    watched_[id] = {client, port};
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, port->fd(), &event) != 0) {
        if (error)
            *error = std::string("cannot watch the bus socket: ") + std::strerror(errno);
        // On failure the entry is erased again, so no entry exists without a registered
        // descriptor.
        watched_.erase(id);
        return false;
    }
    return true;
}

void ReceiveThread::unwatch(const BusPort* port)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Entries are searched by port pointer; only the first match is removed, and a port that is
    // not watched is ignored.
    for (auto it = watched_.begin(); it != watched_.end(); ++it) {
        if (it->second.port.get() == port) {
            ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, port->fd(), nullptr);
            watched_.erase(it);
            return;
        }
    }
}

void ReceiveThread::run()
{
    epoll_event events[32];
    std::vector<vbus::Frame> frames;
    for (;;) {
        // Waits without timeout for up to 32 ready descriptors; on EINTR ready is -1, so the inner
        // loop does nothing and the wait repeats, while any other error ends the thread.
        const int ready = ::epoll_wait(epoll_.get(), events, 32, -1);
        if (ready < 0 && errno != EINTR)
            return;
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.u64 == 0)
                return;  // destructor asks us to stop
            Watched watched;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const auto found = watched_.find(events[i].data.u64);
                if (found == watched_.end())
                    continue;  // unwatched meanwhile
                // The copy holds shared pointers to client and port, so both outlive an unwatch
                // while frames are read outside the lock.
                watched = found->second;
            }
            frames.clear();
            // frames is reused across events to keep its capacity, and each batch of one port gets
            // a single time stamp.
            watched.port->receive(frames);
            if (!frames.empty())
                receiveFromBus(*watched.client, *watched.port, status_, frames, driverNow());
        }
    }
}

}  // namespace pcan
