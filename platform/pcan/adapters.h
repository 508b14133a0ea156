#pragma once
// The adapters of a family: the virtual adapters of the adapter list first,
// then the SocketCAN interfaces of that family.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/pcan/adapter_list.h"

namespace pcan {

// What hardware parameters 59 and 60 report for every adapter.
constexpr uint32_t kDriverVersionMajor = 1;
constexpr uint32_t kDriverVersionMinor = 0;

struct Adapter {
    std::string family;
    std::string identity;  // "vdev:N" or "if:IFACE", as the net registry stores it
    uint8_t number = 0;    // device number (USB) or controller number (PCI)
    std::string name;
    std::string bus;  // virtual bus name, or SocketCAN interface name
    bool is_virtual = true;
    uint8_t handle = 0;  // hardware handle 1..16; 0: none (more than 16 adapters)
};

// Names the bus the adapter is on; adapters on one virtual bus share it.
std::string busKeyOf(const Adapter& adapter);

// Adapters of the family present now, in handle order, those without a handle
// last. A virtual adapter has the handle stored in the adapter list; the
// SocketCAN interfaces take the handles left free, in interface order.
// Returns a CAN_ERR_* code.
uint32_t listAdapters(const std::string& family, std::vector<Adapter>& adapters, std::string* detail);
// The adapter with that identity, or CAN_ERR_HWMISSING when it is gone.
uint32_t findAdapter(const std::string& family, const std::string& identity, Adapter& adapter, std::string* detail);
// The first adapter of the family with that device or controller number.
uint32_t findAdapterByNumber(const std::string& family, uint8_t number, Adapter& adapter, std::string* detail);

// Hardware handles 1..16 of one process. An adapter keeps its handle while the
// process runs, so a handle whose adapter was unplugged or removed reports the
// adapter missing instead of silently naming another adapter. A handle is
// bound to the adapter that listAdapters gives it when the process first sees
// one there.
class AdapterHandles {
public:
    uint32_t resolve(const std::string& family, uint8_t hw, Adapter& adapter, std::string* detail);

private:
    std::mutex mutex_;
    std::string state_directory_;                                             // bindings belong to one driver state
    std::map<std::string, std::array<std::string, kMaxHardware + 1>> bound_;  // family -> identity per handle
};

}  // namespace pcan
