/*
 * Wraps a nonblocking raw SocketCAN socket as a BusPort and opens it. openSocketCanPort creates
 * the socket, looks up the interface index, sets the error filter and binds. Any failure closes
 * the socket and returns a driver result with an optional detail. The port drains the socket in
 * receive, mapping frames through fromKernelFrame. It sends through an OutboundQueue that calls
 * sendOne per frame, and send and flush share mutex_ so held frames and new ones are never handled
 * at once.
 */
#include "platform/pcan/socketcan_port.h"

#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/file_descriptor.h"
#include "platform/pcan/pcan.h"
#include "platform/pcan/socketcan_frames.h"

namespace pcan {
namespace {

class SocketCanPort : public BusPort {
public:
    SocketCanPort(FileDescriptor socket, std::string key) : socket_(std::move(socket)), key_(std::move(key)) {}

    int fd() const override { return socket_.get(); }
    const std::string& busKey() const override { return key_; }
    // Own frames come back from the kernel when receive-own-messages is on, which setSelfReceive
    // controls, so CAN_Write adds no copy of its own.
    bool echoesOwnFrames() const override { return true; }

    void setSelfReceive(bool on) override
    {
        const int value = on ? 1 : 0;
        ::setsockopt(socket_.get(), SOL_CAN_RAW, CAN_RAW_RECV_OWN_MSGS, &value, sizeof(value));
    }

    void receive(std::vector<vbus::Frame>& out) override
    {
        can_frame frame;
        for (;;) {
            // Reads frame by frame until recv fails, normally once the socket is empty; any error
            // other than EINTR ends the batch.
            const ssize_t n = ::recv(socket_.get(), &frame, sizeof(frame), MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return;
            // Short reads are skipped.
            if (n != static_cast<ssize_t>(sizeof(frame)))
                continue;
            // Error frames without a status and oversized frames are dropped here.
            if (const auto mapped = fromKernelFrame(frame))
                out.push_back(*mapped);
        }
    }

    // The interface's transmit queue is the one receiver: frames wait for it
    // while it is full and are dropped when it stays full (outbound_queue.h).
    vbus::SendReport send(const vbus::Frame* frames, size_t count) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        vbus::SendReport report;
        const auto send_one = [this](const vbus::Frame* f, size_t) { return sendOne(*f); };
        // taken counts the frames offer accepted, and offer fills report as it sends through
        // sendOne.
        const size_t taken = queue_.offer(frames, count, send_one, vbus::OutboundQueue::Clock::now(), report);
        // Nothing accepted, with frames given and the interface still present, counts as a
        // refusal.
        report.refused = taken == 0 && count > 0 && !report.gone;
        if (report.refused) {
            // On refusal all count frames go to unsent and the loss fields are cleared, so the
            // report shows a refusal rather than a loss.
            queue_.unsent(count);
            report.dropped = 0;
            report.loss_began = false;
        }
        return report;
    }

    vbus::SendReport flush() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        vbus::SendReport report;
        const auto send_one = [this](const vbus::Frame* f, size_t) { return sendOne(*f); };
        // Retries the frames the queue held back, stamped with the current time.
        queue_.retry(send_one, vbus::OutboundQueue::Clock::now(), report);
        return report;
    }

private:
    vbus::Delivery sendOne(const vbus::Frame& frame)
    {
        const can_frame kernel_frame = toKernelFrame(frame);
        for (;;) {
            if (::send(socket_.get(), &kernel_frame, sizeof(kernel_frame), MSG_DONTWAIT) >= 0)
                return vbus::Delivery::sent;
            if (errno == EINTR)
                continue;
            // These errno values mean the interface is gone or down.
            if (errno == ENODEV || errno == ENXIO || errno == ENETDOWN)
                return vbus::Delivery::gone;
            // Every other errno counts as full, so the frame can wait in the queue and be retried.
            return vbus::Delivery::full;
        }
    }

    FileDescriptor socket_;
    std::string key_;
    std::mutex mutex_;
    vbus::OutboundQueue queue_{nullptr, 1};
};

}  // namespace

uint32_t openSocketCanPort(const std::string& interface_name, const std::string& bus_key,
                           std::unique_ptr<BusPort>& port, std::string* detail)
{
    // The socket is nonblocking and close-on-exec from the start, so receive and sendOne never
    // block.
    FileDescriptor socket(::socket(PF_CAN, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, CAN_RAW));
    if (!socket.valid()) {
        const bool unsupported = errno == EAFNOSUPPORT || errno == EPROTONOSUPPORT;
        if (detail)
            *detail = std::string("cannot open a CAN socket: ") + std::strerror(errno);
        // A missing address family or protocol means the kernel has no CAN sockets; any other
        // socket failure is a bus I/O error.
        return unsupported ? CAN_ERR_NOCANSUPPORT : CAN_ERR_BUSIO;
    }
    ifreq request{};
    // A name that does not fit ifr_name with its terminator cannot be an interface, so it is
    // reported missing without a detail.
    if (interface_name.size() >= sizeof(request.ifr_name))
        return CAN_ERR_HWMISSING;
    std::memcpy(request.ifr_name, interface_name.c_str(), interface_name.size() + 1);
    if (::ioctl(socket.get(), SIOCGIFINDEX, &request) != 0) {
        if (detail)
            *detail = "no interface " + interface_name + ": " + std::strerror(errno);
        return CAN_ERR_HWMISSING;
    }
    sockaddr_can address{};
    address.can_family = AF_CAN;
    address.can_ifindex = request.ifr_ifindex;
    // Only the status-carrying error classes are let through, and data frames still arrive.
    const can_err_mask_t errors = statusErrorClasses();
    if (::setsockopt(socket.get(), SOL_CAN_RAW, CAN_RAW_ERR_FILTER, &errors, sizeof(errors)) != 0 ||
        ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (detail)
            *detail = "cannot bind to " + interface_name + ": " + std::strerror(errno);
        return CAN_ERR_BUSIO;
    }
    // The socket's ownership moves into the port, and bus_key becomes what busKey returns.
    port = std::make_unique<SocketCanPort>(std::move(socket), bus_key);
    return CAN_ERR_OK;
}

}  // namespace pcan
