#include "platform/pcan/client.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/canframe/frame_convert.h"

namespace pcan {
namespace {

bool isEventFd(int fd)
{
    char target[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof(target) - 1);
    return n > 0 && std::string(target, static_cast<size_t>(n)) == "anon_inode:[eventfd]";
}

}  // namespace

Client::~Client()
{
    setEvent(-1);
}

bool Client::offer(const CanMsg& msg, const CanTimestamp& time)
{
    if (!filter.passes(msg))
        return false;
    queue.push({msg, time, net});
    return true;
}

void Client::signal()
{
    if (event_fd < 0)
        return;
    const uint64_t one = 1;
    // A full counter means the reader is signalled already.
    [[maybe_unused]] const ssize_t ignored = ::write(event_fd, &one, sizeof(one));
}

bool Client::setEvent(int fd)
{
    int copy = -1;
    if (fd >= 0) {
        if (!isEventFd(fd))
            return false;
        copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            return false;
    }
    if (event_fd >= 0)
        ::close(event_fd);
    event_fd = copy;
    return true;
}

void receiveFromBus(Client& client, const BusPort& port, BusStatus& status, const std::vector<vbus::Frame>& frames,
                    const CanTimestamp& time)
{
    std::lock_guard<std::mutex> lock(client.mutex);
    if (client.port.get() != &port)
        return;
    bool queued = false;
    for (const vbus::Frame& frame : frames) {
        if (frame.id & vbus::kErrorFlag) {
            status.set(port.busKey(), frame.data[3]);
            queued |= client.offer(statusMsg(frame.data[3]), time);
        } else {
            queued |= client.offer(toCanMsg(frame), time);
        }
    }
    if (queued)
        client.signal();
}

}  // namespace pcan
