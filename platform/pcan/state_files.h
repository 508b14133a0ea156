#pragma once
// Files of the driver state shared by all processes, in vbus::stateDirectory():
//   adapters     the virtual adapter list (adapter_list.h)
//   nets         the net registry (net_registry.h)
//   lock         held with flock while one of them is changed
//   connections/ one locked file per connected client (connections.h)
//   bus/B/       the virtual buses (virtual_bus.h)
// Files are replaced as a whole (state_records.h), so a reader never needs
// the lock and never sees half a file.
#include <cstdint>
#include <string>

#include "platform/file_descriptor.h"

namespace pcan {

std::string adapterListPath();
std::string netRegistryPath();
std::string connectionDirectory();

// Creates every missing directory of path (mode 0700).
bool makeDirectories(const std::string& path, std::string* error);

// Removes the temporary files ".NAME.PID.N.tmp" in dir that a process left
// when it died while replacing a state file; those of live processes stay.
// Call it holding the state lock, so no live writer is half-way.
void removeTempFilesOfDeadProcesses(const std::string& dir);

// Holds the state lock while it lives; ok() tells whether it was obtained.
class StateLock {
public:
    explicit StateLock(std::string* error);
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
    bool ok() const { return fd_.valid(); }

private:
    FileDescriptor fd_;  // closing it releases the lock
};

}  // namespace pcan
