/*
 * Implements the adapter check of a connection and the receive side of a client. Frames read from
 * a bus port pass the client's filter into its queue, and the reception eventfd is bumped once
 * when any were queued. Frames of the client that full receivers dropped are counted in the
 * connection mark, and the start of a loss is queued as a status frame.
 */
#include "platform/pcan/client.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/canframe/frame_convert.h"
#include "platform/pcan/adapters.h"
#include "platform/pcan/driver_clock.h"
#include "platform/pcan/pcan.h"

namespace pcan {
namespace {

constexpr int64_t kAdapterCheckIntervalNs = 50'000'000;

// Accepts only descriptors whose /proc link names an eventfd, so signal() writes its 8-byte count
// only to an event counter.
bool isEventFd(int fd)
{
    char target[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof(target) - 1);
    return n > 0 && std::string(target, static_cast<size_t>(n)) == "anon_inode:[eventfd]";
}

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Connection::Connection(uint8_t net_number, std::shared_ptr<BusPort> bus_port,
                       std::unique_ptr<ConnectionMark> connection_mark, std::string adapter_family,
                       std::string adapter_identity)
    : net(net_number),
      port(std::move(bus_port)),
      mark(std::move(connection_mark)),
      family(std::move(adapter_family)),
      identity(std::move(adapter_identity)),
      adapter_checked_ns(steadyNs())
{}

bool Connection::adapterPresent()
{
    // E.g. checked at 0: a writer at 30 ms skips the check. A writer at 60 ms swaps 0 for 60 ms
    // and looks, while a writer racing it fails the exchange.
    int64_t checked = adapter_checked_ns.load(std::memory_order_relaxed);
    const int64_t now = steadyNs();
    // One writer at a time looks again; the others go on with what is known.
    if (now - checked >= kAdapterCheckIntervalNs &&
        adapter_checked_ns.compare_exchange_strong(checked, now, std::memory_order_relaxed)) {
        // Only CAN_ERR_HWMISSING marks the adapter gone; other lookup failures leave it present.
        // Nothing here sets it present again.
        Adapter adapter;
        if (findAdapter(family, identity, adapter, nullptr) == CAN_ERR_HWMISSING)
            adapterGone();
    }
    return adapter_present.load(std::memory_order_relaxed);
}

bool Client::offer(const CanMsg& msg, const CanTimestamp& time, uint8_t net)
{
    if (!filter.passes(msg))
        return false;
    queue.push({msg, time, net});
    return true;
}

void Client::signal()
{
    if (!event.valid())
        return;
    const uint64_t one = 1;
    // A full counter means the reader is signalled already.
    [[maybe_unused]] const ssize_t ignored = ::write(event.get(), &one, sizeof(one));
}

bool Client::setEvent(int fd)
{
    FileDescriptor copy;
    if (fd >= 0) {
        if (!isEventFd(fd))
            return false;
        copy.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        if (!copy.valid())
            return false;
    }
    // A failed check leaves the old event in place. fd -1 moves in an empty descriptor, which
    // removes the event.
    event = std::move(copy);
    return true;
}

void Client::reportTransmitLoss(const Connection& link, const vbus::SendReport& report, bool writer_told)
{
    if (report.dropped == 0)
        return;
    link.mark->addTransmitDrops(report.dropped);
    if (!report.loss_began || writer_told)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // Compared by address: the loss is reported to this client only while link is still its
    // current connection.
    if (connection.load().get() != &link)
        return;  // disconnected meanwhile
    if (offer(statusMsg(static_cast<uint8_t>(CAN_ERR_QXMTFULL)), driverNow(), link.net))
        signal();
}

void receiveFromBus(Client& client, const BusPort& port, BusStatus& status, const std::vector<vbus::Frame>& frames,
                    const CanTimestamp& time)
{
    std::lock_guard<std::mutex> lock(client.mutex);
    const std::shared_ptr<Connection> connection = client.connection.load();
    if (!connection || connection->port.get() != &port)
        return;
    bool queued = false;
    for (const vbus::Frame& frame : frames) {
        // Error-flagged frames carry the status byte in data byte 3. It is recorded for the bus
        // before the client sees it, and status messages pass every filter.
        if (frame.id & vbus::kErrorFlag) {
            status.set(port.busKey(), frame.data[3]);
            queued |= client.offer(statusMsg(frame.data[3]), time, connection->net);
        } else {
            queued |= client.offer(toCanMsg(frame), time, connection->net);
        }
    }
    // One signal per batch, and only when something was queued.
    if (queued)
        client.signal();
}

}  // namespace pcan
