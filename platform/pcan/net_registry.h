#pragma once
// The net registry, file "nets" of the driver state. Nets persist across
// program runs until removed.
//
// Text, one net per line:   NUMBER FAMILY ADAPTER BITRATE NAME
//   NUMBER   1..32, decimal
//   FAMILY   pcan_usb or pcan_pci
//   ADAPTER  the adapter's identity: "vdev:N" for the virtual adapter with
//            device or controller number N, "if:IFACE" for a SocketCAN interface
//   BITRATE  the 16-bit bit-timing code, 0x-prefixed hexadecimal. It is recorded
//            only: the bit rate of a SocketCAN interface is set by the system.
//   NAME     the rest of the line: 1..19 printable characters
// Blank lines and lines starting with "#" are ignored. Numbers and names are unique.
#include <cstdint>
#include <string>
#include <vector>

namespace pcan {

constexpr uint8_t kMaxNets = 32;
constexpr size_t kMaxNetNameLength = 19;  // the name parameter holds 20 bytes

struct NetEntry {
    uint8_t number = 0;
    std::string family;
    std::string adapter;
    uint16_t bitrate = 0;
    std::string name;
};

bool parseNetRegistry(const std::string& text, std::vector<NetEntry>& nets, std::string* error);
std::string formatNetRegistry(const std::vector<NetEntry>& nets);

// The registry as stored now. Returns a CAN_ERR_* code; detail tells more on failure.
uint32_t loadNets(std::vector<NetEntry>& nets, std::string* detail);
// The net of that name; CAN_ERR_NONET when there is none.
uint32_t findNet(const std::string& name, NetEntry& net, std::string* detail);
// The net on the adapter (family and identity) that has connected clients,
// or 0 when none has: the net the adapter is attached to.
uint32_t findActiveNet(const std::string& family, const std::string& adapter, uint8_t& number, std::string* detail);
// Registers net under the state lock. Number 0 takes the lowest free number
// and stores it in net.number.
uint32_t registerNet(NetEntry& net, std::string* detail);
// Removes a net that no client is connected to.
uint32_t removeNet(uint8_t number, std::string* detail);
uint32_t removeNetNamed(const std::string& name, std::string* detail);

}  // namespace pcan
