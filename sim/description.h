#pragma once
// Reads what the simulated device needs of a device description: its
// parameters with access and initial values, its tables, its CAN messages,
// its CAN identifiers, and whether its error log uses real-time stamps.
#include <optional>
#include <string>
#include <vector>

#include "sim/device_config.h"

namespace sim {

struct DescribedParam {
    uint16_t number = 0;
    uint8_t access = kAccessRead;
    bool is_signed = false;
    std::optional<uint32_t> value;  // from valueHex
};

struct Description {
    std::vector<DescribedParam> params;
    std::vector<TableSetup> tables;
    std::vector<CanMessageLayout> messages;
    bool realtime_stamps = false;
    // The identifiers of canconfig, named as the tool uses them: it receives
    // answers on rxid and sends requests on txid.
    std::optional<uint16_t> tool_rx_id;
    std::optional<uint16_t> tool_tx_id;
};

// Fails (false, with a message in error) only when the file cannot be read or
// is no XML document. Entries that the tool would reject are skipped here
// too, each with a warning naming the file and line.
bool loadDescription(const std::string& path, Description& out, std::string& error, std::vector<std::string>& warnings);

}  // namespace sim
