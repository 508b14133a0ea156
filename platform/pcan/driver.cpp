/*
 * Holds the process-wide driver, created on first use, and looks up clients and hardware handles
 * through it.
 */
#include "platform/pcan/driver.h"

namespace pcan {

Driver& driver()
{
    static Driver instance;
    return instance;
}

std::shared_ptr<Client> findClient(HCANCLIENT handle)
{
    return handle <= kMaxClients ? driver().clients[handle].load() : nullptr;
}

uint32_t resolveHardware(HCANHW hw, Adapter& adapter)
{
    Driver& d = driver();
    std::string family;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        family = d.family;
    }
    // family is copied under the lock, so resolve runs without holding the driver mutex.
    return d.handles.resolve(family, hw, adapter, nullptr);
}

}  // namespace pcan
