// Hardware operations: device family, adapter parameters, status, reset,
// version and driver clock.
#include <cstdio>
#include <cstring>

#include "platform/pcan/driver.h"
#include "platform/pcan/driver_clock.h"
#include "platform/pcan/net_registry.h"
#include "platform/pcan/param_buffer.h"
#include "platform/pcan/registry_text.h"
#include "platform/pcan/virtual_bus.h"

using namespace pcan;

// Sets the family for the whole driver under the driver mutex; null or a name isFamily rejects
// gives CAN_ERR_ILLFAMILY and leaves the family unchanged.
uint32_t CAN_SetDeviceName(const char* family)
{
    if (!family || !isFamily(family))
        return CAN_ERR_ILLFAMILY;
    Driver& d = driver();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.family = family;
    return CAN_ERR_OK;
}

uint32_t CAN_GetHwParam(HCANHW hw, uint16_t param, void* buffer, uint16_t size)
{
    if (!buffer)
        return CAN_ERR_ILLPARAMVAL;
    Adapter adapter;
    // The handle becomes an Adapter, and any resolve error is returned unchanged.
    if (const uint32_t result = resolveHardware(hw, adapter))
        return result;
    // Any family but pcan_pci is treated as USB: such adapters answer the USB device number and
    // refuse the PCI parameters with CAN_ERR_ILLPARAMTYPE, and pcan_pci adapters do the reverse.
    const bool pci = adapter.family == kFamilyPci;
    switch (param) {
    case CAN_PARAM_NAME: return putText(buffer, size, adapter.name, 32);
    case CAN_PARAM_USB_DEVNR: return pci ? CAN_ERR_ILLPARAMTYPE : putValue<uint8_t>(buffer, size, adapter.number);
    case CAN_PARAM_PCI_CONTROLLER: return pci ? putValue<uint8_t>(buffer, size, adapter.number) : CAN_ERR_ILLPARAMTYPE;
    case CAN_PARAM_VERSION_MAJOR: return putValue<uint32_t>(buffer, size, kDriverVersionMajor);
    case CAN_PARAM_VERSION_MINOR: return putValue<uint32_t>(buffer, size, kDriverVersionMinor);
    case CAN_PARAM_PCI_PORT:
    case CAN_PARAM_PCI_IRQ:
        // Neither a virtual adapter nor a SocketCAN interface has an I/O port or IRQ of its own.
        return pci ? putValue<uint32_t>(buffer, size, 0) : CAN_ERR_ILLPARAMTYPE;
    case CAN_PARAM_HW_NET: {
        // The size is checked before the registry lookup, so a zero-size buffer fails with
        // CAN_ERR_BUFFERSIZE without reading the registry.
        if (size < 1)
            return CAN_ERR_BUFFERSIZE;
        uint8_t net = 0;
        // Finds the net registered for this adapter's family and identity; a lookup failure is
        // passed on as is.
        if (const uint32_t result = findActiveNet(adapter.family, adapter.identity, net, nullptr))
            return result;
        return putValue<uint8_t>(buffer, size, net);
    }
    default: return CAN_ERR_ILLPARAMTYPE;
    }
}

uint32_t CAN_Status(HCANHW hw)
{
    Adapter adapter;
    if (const uint32_t result = resolveHardware(hw, adapter))
        return result;
    // The status is the value kept under the adapter's bus key, the key CAN_ResetHardware clears.
    return driver().bus_status.get(busKeyOf(adapter));
}

uint32_t CAN_ResetHardware(HCANHW hw)
{
    Adapter adapter;
    if (const uint32_t result = resolveHardware(hw, adapter))
        return result;
    Driver& d = driver();
    const std::string key = busKeyOf(adapter);
    // The status is cleared before the driver mutex is taken; then every client connected to the
    // same bus loses its receive queue.
    d.bus_status.set(key, 0);
    std::lock_guard<std::mutex> lock(d.mutex);
    // Slots may be empty; each client's own mutex guards its queue and is taken inside the driver
    // mutex.
    for (const auto& slot : d.clients) {
        const auto client = slot.load();
        if (!client)
            continue;
        std::lock_guard<std::mutex> client_lock(client->mutex);
        const auto connection = client->connection.load();
        if (connection && connection->port->busKey() == key)
            client->queue.clear();
    }
    return CAN_ERR_OK;
}

uint32_t CAN_VersionInfo(char* text)
{
    if (!text)
        return CAN_ERR_ILLPARAMVAL;
    // The caller's buffer must hold 256 bytes; snprintf cuts longer text to fit.
    std::snprintf(text, 256, "DEDID CAN driver %u.%u\nvirtual buses in %s, SocketCAN interfaces", kDriverVersionMajor,
                  kDriverVersionMinor, vbus::stateDirectory().c_str());
    return CAN_ERR_OK;
}

uint32_t CAN_GetSystemTime(CanTimestamp* now)
{
    // The time comes from the driver clock, the same clock the receive thread stamps frames with.
    if (!now)
        return CAN_ERR_ILLPARAMVAL;
    *now = driverNow();
    return CAN_ERR_OK;
}
