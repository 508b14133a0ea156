#pragma once
// The command line of ecu-sim.
#include <optional>
#include <string>
#include <vector>

#include "sim/description.h"
#include "sim/device_config.h"

namespace sim {

// A parameter setting from the command line, applied over the description.
struct ParamOverride {
    uint16_t number = 0;
    std::optional<uint32_t> value;
    std::optional<uint8_t> access;
    std::optional<ValueRange> range;
    bool protect = false;
};

struct Options {
    bool help = false;
    bool verbose = false;
    std::string bus;
    std::string description;  // empty: the default description
    bool no_description = false;
    std::optional<uint32_t> traffic_rate;  // frames per second; 0: as fast as the bus takes
    DeviceConfig device;                   // everything but the parameters
    bool rx_given = false;                 // --rx or --tx given: the description's identifiers do not count
    bool tx_given = false;
    std::vector<ParamOverride> overrides;  // in command-line order
};

// Parses the arguments after the program name. Returns false with a message
// naming the option when an option or value is bad.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The device: fixed settings from the options, parameters from the
// description, then the command-line parameter settings over them.
DeviceConfig makeDeviceConfig(const Options& options, const Description& description);

const char* usageText();

}  // namespace sim
