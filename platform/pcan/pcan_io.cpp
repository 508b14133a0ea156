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

// send_time is not used for scheduling: every frame goes out at once, from
// the caller's thread. Frames for a receiver that is full wait for it in the
// port; the backlog thread sees them out when no later write does.
uint32_t CAN_Write(HCANCLIENT handle, HCANNET net, const CanMsg* msg, const CanTimestamp* /*send_time*/)
{
    if (!msg)
        return CAN_ERR_ILLPARAMVAL;
    const auto client = findClient(handle);
    if (!client)
        return CAN_ERR_ILLCLIENT;
    const std::shared_ptr<Connection> connection = client->connection.load();
    if (!connection)
        return CAN_ERR_NOTCONNECTED;
    if (connection->net != net)
        return CAN_ERR_ILLNET;
    const std::optional<vbus::Frame> frame = toBusFrame(*msg);
    if (!frame)
        return CAN_ERR_ILLFRAME;
    if (!connection->adapterPresent())
        return CAN_ERR_HWMISSING;
    const vbus::SendReport report = connection->port->send(&*frame, 1);
    if (report.gone) {
        connection->adapterGone();
        return CAN_ERR_HWMISSING;
    }
    if (report.waiting)
        driver().backlog.add(client, connection);
    client->reportTransmitLoss(*connection, report, report.refused);
    if (report.refused)
        return CAN_ERR_QXMTFULL;  // no receiver took the frame
    if (client->self_receive && !connection->port->echoesOwnFrames()) {
        std::lock_guard<std::mutex> lock(client->mutex);
        if (client->offer(toCanMsg(*frame), driverNow(), connection->net))
            client->signal();
    }
    return CAN_ERR_OK;
}
