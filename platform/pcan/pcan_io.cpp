// Reading and writing frames.
#include "platform/canframe/frame_convert.h"
#include "platform/pcan/driver.h"
#include "platform/pcan/driver_clock.h"

using namespace pcan;

uint32_t CAN_Read(HCANCLIENT handle, CanMsg* msg, uint32_t* net, CanTimestamp* rx_time)
{
    if (!msg)
        return CAN_ERR_ILLPARAMVAL;
    const auto client = findClient(handle);
    if (!client)
        return CAN_ERR_ILLCLIENT;
    RxEntry entry;
    bool got = false;
    {
        std::lock_guard<std::mutex> lock(client->mutex);
        got = client->queue.pop(entry);
    }
    if (!got) {
        // Callers pace themselves by the time that comes with an empty queue.
        if (rx_time)
            *rx_time = driverNow();
        return CAN_ERR_QRCVEMPTY;
    }
    *msg = entry.msg;
    if (net)
        *net = entry.net;
    if (rx_time)
        *rx_time = entry.time;
    return CAN_ERR_OK;
}

// send_time is not used for scheduling: every frame goes out at once.
uint32_t CAN_Write(HCANCLIENT handle, HCANNET net, const CanMsg* msg, const CanTimestamp* /*send_time*/)
{
    if (!msg)
        return CAN_ERR_ILLPARAMVAL;
    const auto client = findClient(handle);
    if (!client)
        return CAN_ERR_ILLCLIENT;
    const std::optional<vbus::Frame> frame = toBusFrame(*msg);
    std::lock_guard<std::mutex> lock(client->mutex);
    if (client->net == 0)
        return CAN_ERR_NOTCONNECTED;
    if (client->net != net)
        return CAN_ERR_ILLNET;
    if (!frame)
        return CAN_ERR_ILLFRAME;
    if (!driver().sender.enqueue(client->port, *frame))
        return CAN_ERR_QXMTFULL;
    if (client->self_receive && !client->port->echoesOwnFrames() && client->offer(toCanMsg(*frame), driverNow()))
        client->signal();
    return CAN_ERR_OK;
}
