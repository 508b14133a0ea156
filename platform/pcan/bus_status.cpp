/*
 * Keeps the last status byte per bus key under one mutex; a bus never reported reads as 0.
 */
#include "platform/pcan/bus_status.h"

namespace pcan {

void BusStatus::set(const std::string& bus_key, uint8_t status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    status_[bus_key] = status;
}

uint8_t BusStatus::get(const std::string& bus_key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = status_.find(bus_key);
    return found == status_.end() ? 0 : found->second;
}

}  // namespace pcan
