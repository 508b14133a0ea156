#pragma once
// The list of virtual adapters, file "adapters" of the driver state.
//
// Text, one adapter per line:   FAMILY NUMBER handle=HANDLE BUS NAME
//   FAMILY  pcan_usb or pcan_pci
//   NUMBER  device number (USB) or controller number (PCI), 0..255, decimal
//   HANDLE  the hardware handle, 1..16, unique within the family
//   BUS     the virtual bus the adapter is plugged into (vbus::isValidBusName)
//   NAME    the rest of the line: 1..31 printable characters
// Blank lines and lines starting with "#" are ignored. Family and number
// identify an adapter: no two lines share them.
//
// An adapter keeps its handle while it stays in the list, so removing or
// adding another adapter never renumbers it. A line without a handle (files
// of older versions, or more than 16 adapters of a family) gets the lowest
// handle free in its family, in file order, when the list is read; with none
// free it has no handle (0).
#include <cstdint>
#include <string>
#include <vector>

namespace pcan {

constexpr size_t kMaxAdapterNameLength = 31;  // the name parameter holds 32 bytes
constexpr uint8_t kMaxHardware = 16;          // hardware handles 1..16 in each family

struct VirtualAdapter {
    std::string family;
    uint8_t number = 0;
    std::string bus;
    std::string name;
    uint8_t handle = 0;  // 0: none
};

// The lowest handle that no adapter of the family holds; 0 when all are taken.
uint8_t lowestFreeHandle(const std::vector<VirtualAdapter>& adapters, const std::string& family);

// Parses the list text; on a bad line returns false and says which in error.
bool parseAdapterList(const std::string& text, std::vector<VirtualAdapter>& adapters, std::string* error);
std::string formatAdapterList(const std::vector<VirtualAdapter>& adapters);

// The list as stored now. Returns a CAN_ERR_* code; detail tells more on failure.
uint32_t loadAdapterList(std::vector<VirtualAdapter>& adapters, std::string* detail);
// Adds an adapter with the lowest free handle of its family (adapter.handle
// is not used), or removes the one of that family and number, under the state lock.
uint32_t addVirtualAdapter(const VirtualAdapter& adapter, std::string* detail);
uint32_t removeVirtualAdapter(const std::string& family, uint8_t number, std::string* detail);

}  // namespace pcan
