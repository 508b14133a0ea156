// Connecting a client to a net and disconnecting it.
#include <cstring>

#include "platform/pcan/driver.h"
#include "platform/pcan/net_registry.h"
#include "platform/pcan/state_files.h"

using namespace pcan;

// Checks run in this order: the arguments, the client handle, the name length, and that the client
// is not yet connected. Then, under the state lock, the code looks up the net by name, then its
// adapter, then whether that adapter is active on another net.
uint32_t CAN_ConnectToNet(HCANCLIENT handle, const char* net_name, HCANNET* net)
{
    if (!net_name || !net)
        return CAN_ERR_ILLPARAMVAL;
    const auto client = findClient(handle);
    if (!client)
        return CAN_ERR_ILLCLIENT;
    if (::strnlen(net_name, kMaxNetNameLength + 1) > kMaxNetNameLength)
        return CAN_ERR_NAMETOOLONG;
    if (client->connection.load())
        return CAN_ERR_CONNECTED;
    // Under the state lock no other process removes the net or puts its
    // adapter on another net while we connect.
    StateLock state(nullptr);
    if (!state.ok())
        return CAN_ERR_STATEIO;
    NetEntry entry;
    Adapter adapter;
    uint8_t active = 0;
    if (const uint32_t result = findNet(net_name, entry, nullptr))
        return result;
    if (const uint32_t result = findAdapter(entry.family, entry.adapter, adapter, nullptr))
        return result;
    if (const uint32_t result = findActiveNet(entry.family, entry.adapter, active, nullptr))
        return result;
    // active equal to this net means other clients already use it, and that is allowed. 0 means
    // the adapter is free.
    if (active != 0 && active != entry.number)
        return CAN_ERR_HWBUSY;
    std::unique_ptr<BusPort> opened;
    if (const uint32_t result = openBusPort(adapter, opened, nullptr))
        return result;
    // If the mark cannot be created the call fails with CAN_ERR_STATEIO, and the port opened above
    // is released when opened goes out of scope.
    auto mark = ConnectionMark::create(entry.number, client->name, nullptr);
    if (!mark)
        return CAN_ERR_STATEIO;
    const std::shared_ptr<BusPort> port = std::move(opened);
    {
        std::lock_guard<std::mutex> lock(client->mutex);
        // This is checked again under the client's mutex because the first check ran without it.
        // On this return, the port and the mark that were not stored are released.
        if (client->connection.load())
            return CAN_ERR_CONNECTED;  // connected meanwhile by another thread
        port->setSelfReceive(client->self_receive);
        client->connection.store(
            std::make_shared<Connection>(entry.number, port, std::move(mark), adapter.family, adapter.identity));
    }
    // Watching starts only after the connection is stored. If it fails, the connection is undone
    // through the normal disconnect path, and the caller gets CAN_ERR_BUSIO.
    if (!driver().receiver.watch(client, port, nullptr)) {
        CAN_DisconnectFromNet(handle, entry.number);
        return CAN_ERR_BUSIO;
    }
    *net = entry.number;
    return CAN_ERR_OK;
}

uint32_t CAN_DisconnectFromNet(HCANCLIENT handle, HCANNET net)
{
    const auto client = findClient(handle);
    if (!client)
        return CAN_ERR_ILLCLIENT;
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(client->mutex);
        // The connection is taken and cleared under the client's mutex, and the port is unwatched
        // after the mutex is released. The local shared_ptr keeps the port alive until unwatch
        // returns.
        connection = client->connection.load();
        if (!connection)
            return CAN_ERR_NOTCONNECTED;
        if (connection->net != net)
            return CAN_ERR_ILLNET;
        client->connection.store(nullptr);
        client->filter.clear();
    }
    driver().receiver.unwatch(connection->port.get());
    return CAN_ERR_OK;
}
