#pragma once
// SocketCAN interfaces as sysfs shows them.
//
// An interface is a CAN interface when <root>/class/net/<if>/type holds 280
// (ARPHRD_CAN). Its family is "pcan_pci" when its device link resolves to a
// path through a PCI bus ("pci..." element) and not through a USB bus ("usb..."
// element), else "pcan_usb" (interfaces without a device, such as virtual
// ones, count as USB). Its device number is the decimal <if>/dev_port when that
// file exists, else the hexadecimal <if>/dev_id, else 0; values above 255 are
// cut to their low byte.
#include <cstdint>
#include <string>
#include <vector>

namespace pcan {

struct CanInterface {
    std::string name;
    std::string family;
    uint8_t number = 0;
};

// $DEDID_SYSFS_ROOT when set (tests use a fixture tree), else /sys.
std::string sysfsRoot();

// Every CAN interface under root, sorted by name.
std::vector<CanInterface> findCanInterfaces(const std::string& root);

}  // namespace pcan
