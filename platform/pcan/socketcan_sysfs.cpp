/*
 * Finds CAN network interfaces by reading sysfs and gives each a name, a family and a device
 * number. findCanInterfaces walks <root>/class/net and keeps entries whose type file matches
 * kArphrdCan. It takes the family from the resolved device link and the number from dev_port or
 * dev_id. Read failures fall back to defaults or end the scan instead of throwing.
 */
#include "platform/pcan/socketcan_sysfs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/pcan/registry_text.h"

namespace pcan {
namespace {

constexpr int kArphrdCan = 280;

std::string firstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    // A missing or unreadable file gives an empty string, which matches no expected value.
    std::getline(in, line);
    return line;
}

bool hasElementStartingWith(const std::filesystem::path& path, const std::string& prefix)
{
    // rfind at position 0 tests each path element for the prefix.
    return std::any_of(path.begin(), path.end(),
                       [&](const std::filesystem::path& element) { return element.string().rfind(prefix, 0) == 0; });
}

std::string familyOf(const std::filesystem::path& interface_dir)
{
    std::error_code error;
    const auto device = std::filesystem::canonical(interface_dir / "device", error);
    // No device link, as for virtual interfaces, or a failed resolve counts as USB.
    if (error)
        return kFamilyUsb;
    // A USB device behind a PCI host controller has both kinds of element and so counts as USB.
    const bool pci = hasElementStartingWith(device, "pci") && !hasElementStartingWith(device, "usb");
    return pci ? kFamilyPci : kFamilyUsb;
}

bool fileExists(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::exists(file, error);
}

uint8_t numberOf(const std::filesystem::path& interface_dir)
{
    unsigned long value = 0;
    // When dev_port exists it alone decides: an unparsable value gives 0 without trying dev_id.
    if (fileExists(interface_dir / "dev_port")) {
        if (parseNumber(firstLine(interface_dir / "dev_port"), ~0ul, value))
            return static_cast<uint8_t>(value);
        return 0;
    }
    // parseNumber reads 0x-prefixed text as hexadecimal, so dev_id is read by its prefix.
    if (fileExists(interface_dir / "dev_id") && parseNumber(firstLine(interface_dir / "dev_id"), ~0ul, value))
        return static_cast<uint8_t>(value);
    return 0;
}

}  // namespace

std::string sysfsRoot()
{
    const char* configured = std::getenv("DEDID_SYSFS_ROOT");
    // An empty variable counts as unset.
    return configured && *configured ? configured : "/sys";
}

std::vector<CanInterface> findCanInterfaces(const std::string& root)
{
    std::vector<CanInterface> found;
    std::error_code error;
    // Interfaces come and go while we look: an error ends the scan instead of throwing.
    for (std::filesystem::directory_iterator it(root + "/class/net", error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path dir = it->path();
        // Entries whose type file is missing or holds another value are skipped.
        if (firstLine(dir / "type") != std::to_string(kArphrdCan))
            continue;
        found.push_back({dir.filename().string(), familyOf(dir), numberOf(dir)});
    }
    // Sorting by name gives a stable order, since directory order is unspecified.
    std::sort(found.begin(), found.end(), [](const CanInterface& a, const CanInterface& b) { return a.name < b.name; });
    return found;
}

}  // namespace pcan
