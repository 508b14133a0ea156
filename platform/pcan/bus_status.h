#pragma once
// The last status byte seen on each bus, as status events report it.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace pcan {

class BusStatus {
public:
    void set(const std::string& bus_key, uint8_t status);
    uint8_t get(const std::string& bus_key);

private:
    std::mutex mutex_;
    std::map<std::string, uint8_t> status_;
};

}  // namespace pcan
