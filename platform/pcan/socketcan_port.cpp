#include "platform/pcan/socketcan_port.h"

#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/pcan/pcan.h"
#include "platform/pcan/socketcan_frames.h"

namespace pcan {
namespace {

// How long a full transmit queue of the interface is waited for per frame.
constexpr auto kTransmitPatience = std::chrono::seconds(1);

class SocketCanPort : public BusPort {
public:
    SocketCanPort(int fd, std::string key) : fd_(fd), key_(std::move(key)) {}
    ~SocketCanPort() override { ::close(fd_); }

    int fd() const override { return fd_; }
    const std::string& busKey() const override { return key_; }
    bool echoesOwnFrames() const override { return true; }

    void setSelfReceive(bool on) override
    {
        const int value = on ? 1 : 0;
        ::setsockopt(fd_, SOL_CAN_RAW, CAN_RAW_RECV_OWN_MSGS, &value, sizeof(value));
    }

    void receive(std::vector<vbus::Frame>& out) override
    {
        can_frame frame;
        for (;;) {
            const ssize_t n = ::recv(fd_, &frame, sizeof(frame), MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return;
            if (n != static_cast<ssize_t>(sizeof(frame)))
                continue;
            if (const auto mapped = fromKernelFrame(frame))
                out.push_back(*mapped);
        }
    }

    void send(const vbus::Frame* frames, size_t count) override
    {
        for (size_t i = 0; i < count; ++i) {
            const can_frame frame = toKernelFrame(frames[i]);
            const auto deadline = std::chrono::steady_clock::now() + kTransmitPatience;
            while (::send(fd_, &frame, sizeof(frame), MSG_DONTWAIT) < 0) {
                const bool busy = errno == ENOBUFS || errno == EAGAIN || errno == EINTR;
                if (!busy || std::chrono::steady_clock::now() >= deadline)
                    break;  // the frame is lost; the interface reports that as an error frame
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    }

private:
    int fd_;
    std::string key_;
};

}  // namespace

uint32_t openSocketCanPort(const std::string& interface_name, const std::string& bus_key,
                           std::unique_ptr<BusPort>& port, std::string* detail)
{
    const int fd = ::socket(PF_CAN, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, CAN_RAW);
    if (fd < 0) {
        const bool unsupported = errno == EAFNOSUPPORT || errno == EPROTONOSUPPORT;
        if (detail)
            *detail = std::string("cannot open a CAN socket: ") + std::strerror(errno);
        return unsupported ? CAN_ERR_NOCANSUPPORT : CAN_ERR_BUSIO;
    }
    ifreq request{};
    if (interface_name.size() >= sizeof(request.ifr_name)) {
        ::close(fd);
        return CAN_ERR_HWMISSING;
    }
    std::memcpy(request.ifr_name, interface_name.c_str(), interface_name.size() + 1);
    if (::ioctl(fd, SIOCGIFINDEX, &request) != 0) {
        if (detail)
            *detail = "no interface " + interface_name + ": " + std::strerror(errno);
        ::close(fd);
        return CAN_ERR_HWMISSING;
    }
    sockaddr_can address{};
    address.can_family = AF_CAN;
    address.can_ifindex = request.ifr_ifindex;
    const can_err_mask_t errors = statusErrorClasses();
    if (::setsockopt(fd, SOL_CAN_RAW, CAN_RAW_ERR_FILTER, &errors, sizeof(errors)) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (detail)
            *detail = "cannot bind to " + interface_name + ": " + std::strerror(errno);
        ::close(fd);
        return CAN_ERR_BUSIO;
    }
    port = std::make_unique<SocketCanPort>(fd, bus_key);
    return CAN_ERR_OK;
}

}  // namespace pcan
