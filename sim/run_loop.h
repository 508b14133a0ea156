#pragma once
// The simulator's life on the bus: greet, then answer requests, release
// delayed answers and events, and send traffic until SIGINT or SIGTERM.
#include <optional>

#include "platform/pcan/virtual_bus.h"
#include "sim/sim_device.h"
#include "sim/traffic.h"

namespace sim {

struct RunSettings {
    bool verbose = false;
    std::optional<uint32_t> traffic_rate;  // 0: as fast as the bus takes
    std::vector<CanMessageLayout> messages;
};

// Returns the exit status: 0 after SIGINT or SIGTERM.
int runOnBus(vbus::Endpoint& endpoint, SimDevice& device, uint16_t rx_id, const RunSettings& settings);

}  // namespace sim
