/*
 * Opens the port a client uses on its adapter's bus. SocketCAN adapters go to the SocketCAN port.
 * A virtual adapter gets a port wrapping a virtual-bus endpoint, which turns any change in the
 * endpoint's missed count into one overrun status event after the frames it read.
 */
#include "platform/pcan/bus_port.h"

#include "platform/pcan/adapters.h"
#include "platform/pcan/pcan.h"
#include "platform/pcan/socketcan_port.h"

namespace pcan {
namespace {

class VirtualPort : public BusPort {
public:
    VirtualPort(std::unique_ptr<vbus::Endpoint> endpoint, std::string key)
        : endpoint_(std::move(endpoint)),
          key_(std::move(key))
    {}
    int fd() const override { return endpoint_->fd(); }
    const std::string& busKey() const override { return key_; }

    void receive(std::vector<vbus::Frame>& out) override
    {
        endpoint_->receive(out);
        // Frames the senders had to drop because this port read too late.
        const uint64_t missed = endpoint_->missed();
        // Compared with the count last told, not with zero, so each receive that finds new losses
        // appends one event, however many frames were missed.
        if (missed != missed_told_) {
            missed_told_ = missed;
            out.push_back(vbus::makeStatusEvent(static_cast<uint8_t>(CAN_ERR_OVERRUN)));
        }
    }

    vbus::SendReport send(const vbus::Frame* frames, size_t count) override { return endpoint_->post(frames, count); }
    vbus::SendReport flush() override { return endpoint_->flush(); }

private:
    std::unique_ptr<vbus::Endpoint> endpoint_;
    std::string key_;
    uint64_t missed_told_ = 0;  // only the receive thread uses it
};

}  // namespace

uint32_t openBusPort(const Adapter& adapter, std::unique_ptr<BusPort>& port, std::string* detail)
{
    if (!adapter.is_virtual)
        return openSocketCanPort(adapter.bus, busKeyOf(adapter), port, detail);
    auto endpoint = vbus::Endpoint::open(adapter.bus, detail);
    if (!endpoint)
        return CAN_ERR_BUSIO;
    // Both kinds of port take their key from busKeyOf, so ports on one bus compare equal.
    port = std::make_unique<VirtualPort>(std::move(endpoint), busKeyOf(adapter));
    return CAN_ERR_OK;
}

}  // namespace pcan
