// Client operations: registration, options, identifier ranges, reset, removal.
#include <cstring>

#include "platform/pcan/driver.h"
#include "platform/pcan/net_registry.h"

using namespace pcan;

namespace {

// The highest identifiers of 29-bit extended and 11-bit standard frames. They are the upper bounds
// that isRange checks against.
constexpr uint32_t kExtendedIdLimit = 0x1FFFFFFF;
constexpr uint32_t kStandardIdLimit = 0x7FF;

// 0 or 1 as an option value.
bool toFlag(intptr_t value, bool& flag)
{
    // For any value other than 0 or 1, flag is set false and the function returns false, so
    // callers reject the value before they use flag.
    flag = value == 1;
    return value == 0 || value == 1;
}

// Both ends must be the same frame kind, in ascending order, and within that kind's identifier
// limit. For example, standard 0x100..0x7FF passes, but 0x100..0x800 does not.
bool isRange(const CanMsg& first, const CanMsg& last)
{
    const bool extended = first.msgtype & CAN_MSGTYPE_EXTENDED;
    if (extended != ((last.msgtype & CAN_MSGTYPE_EXTENDED) != 0))
        return false;
    return first.id <= last.id && last.id <= (extended ? kExtendedIdLimit : kStandardIdLimit);
}

}  // namespace

uint32_t CAN_RegisterClient(const char* name, uintptr_t /*window*/, HCANCLIENT* client)
{
    if (!name || !client)
        return CAN_ERR_ILLPARAMVAL;
    // strnlen reads at most 20 bytes, so it stops early on a long name. A name of 20 or more
    // characters is rejected.
    if (::strnlen(name, kMaxNetNameLength + 1) > kMaxNetNameLength)
        return CAN_ERR_NAMETOOLONG;
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Handles start at 1, so 0 never names a client. The first empty slot is reused after a
    // removal, and the driver mutex keeps two threads from claiming the same slot.
    for (HCANCLIENT handle = 1; handle <= kMaxClients; ++handle) {
        if (!d.clients[handle].load()) {
            d.clients[handle].store(std::make_shared<Client>(name));
            *client = handle;
            return CAN_ERR_OK;
        }
    }
    return CAN_ERR_CLIENTTABLEFULL;
}

uint32_t CAN_SetClientParam(HCANCLIENT handle, uint16_t param, intptr_t value)
{
    const auto client = findClient(handle);
    if (!client)
        return CAN_ERR_ILLCLIENT;
    std::lock_guard<std::mutex> lock(client->mutex);
    bool flag = false;
    switch (param) {
    case CAN_PARAM_ONRCV_EVENT:
        // Both -1 and 0 mean no event and are passed on as -1. A value above INT32_MAX would not
        // fit the int descriptor.
        if (value < -1 || value > INT32_MAX)
            return CAN_ERR_ILLPARAMVAL;
        return client->setEvent(value <= 0 ? -1 : static_cast<int>(value)) ? CAN_ERR_OK : CAN_ERR_ILLPARAMVAL;
    case CAN_PARAM_SELF_RECEIVE:
        if (!toFlag(value, flag))
            return CAN_ERR_ILLPARAMVAL;
        client->self_receive = flag;
        // When the client is connected, the port gets the change at once. Otherwise
        // CAN_ConnectToNet applies self_receive when it opens the port.
        if (const auto connection = client->connection.load())
            connection->port->setSelfReceive(flag);
        return CAN_ERR_OK;
    case CAN_PARAM_EXACT_FILTER:
        if (!toFlag(value, flag))
            return CAN_ERR_ILLPARAMVAL;
        client->filter.setExact(flag);
        return CAN_ERR_OK;
    default: return CAN_ERR_ILLPARAMTYPE;
    }
}

uint32_t CAN_RegisterMsg(HCANCLIENT handle, HCANNET net, const CanMsg* first, const CanMsg* last)
{
    const auto client = findClient(handle);
    if (!client)
        return CAN_ERR_ILLCLIENT;
    std::lock_guard<std::mutex> lock(client->mutex);
    const auto connection = client->connection.load();
    if (!connection)
        return CAN_ERR_NOTCONNECTED;
    // Ranges can only be registered for the net this client is connected to.
    if (connection->net != net)
        return CAN_ERR_ILLNET;
    if (!first && !last) {
        client->filter.openAll();
        return CAN_ERR_OK;
    }
    if (!first || !last || !isRange(*first, *last))
        return CAN_ERR_ILLPARAMVAL;
    // Ranges build up across calls. CAN_DisconnectFromNet clears the filter.
    client->filter.addRange(*first, *last);
    return CAN_ERR_OK;
}

uint32_t CAN_ResetClient(HCANCLIENT handle)
{
    const auto client = findClient(handle);
    if (!client)
        return CAN_ERR_ILLCLIENT;
    std::lock_guard<std::mutex> lock(client->mutex);
    // Only the frames already received are discarded; the connection and the filter stay as they
    // are.
    client->queue.clear();
    return CAN_ERR_OK;
}

uint32_t CAN_RemoveClient(HCANCLIENT handle)
{
    const auto client = findClient(handle);
    if (!client)
        return CAN_ERR_ILLCLIENT;
    // The client is disconnected before its slot is emptied, so the receiver stops watching its
    // port first. The driver mutex is only taken after that.
    if (const auto connection = client->connection.load())
        CAN_DisconnectFromNet(handle, connection->net);
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.clients[handle].store(nullptr);
    return CAN_ERR_OK;
}
