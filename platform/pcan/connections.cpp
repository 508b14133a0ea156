/*
 * Creates, counts and lists the per-client mark files that show which nets are in use across
 * processes. create() writes the file under a hidden name, takes a shared lock and maps its
 * counter before renaming the file into place. liveMarks() probes each mark with a non-blocking
 * exclusive lock and deletes those it gets. The counter sits in a shared mapping, so drops added
 * in one process show in connectedClients() of another.
 */
#include "platform/pcan/connections.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/pcan/net_registry.h"
#include "platform/pcan/state_files.h"

namespace pcan {
namespace {

// Numbers this process's marks, so together with the pid each name differs from the others made
// here.
std::atomic<unsigned> mark_counter{0};
constexpr size_t kCounterBytes = sizeof(uint64_t);

std::string netDirectory(uint8_t net)
{
    return connectionDirectory() + "/" + std::to_string(net);
}

// A file whose exclusive lock we get has no live owner.
bool isStale(const std::string& path)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return false;  // vanished meanwhile: not ours to judge
    // The non-blocking exclusive lock succeeds only while nobody holds a shared lock on the file.
    const bool stale = ::flock(file.get(), LOCK_EX | LOCK_NB) == 0;
    if (stale)
        ::unlink(path.c_str());
    return stale;
}

// The marks of the net's live clients, by file name.
std::vector<std::string> liveMarks(uint8_t net)
{
    const std::string dir = netDirectory(net);
    std::vector<std::string> live;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing)
        return live;
    std::vector<std::string> marks;
    while (const dirent* entry = ::readdir(listing)) {
        // Skipping dot entries also hides marks still under their temporary name.
        if (entry->d_name[0] != '.')
            marks.push_back(entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& mark : marks) {
        if (!isStale(dir + "/" + mark))
            live.push_back(mark);
    }
    // Sorted names keep the listing order the same from call to call.
    std::sort(live.begin(), live.end());
    return live;
}

uint64_t* mapCounter(int fd, int protection)
{
    void* mapped = ::mmap(nullptr, kCounterBytes, protection, MAP_SHARED, fd, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<uint64_t*>(mapped);
}

}  // namespace

std::unique_ptr<ConnectionMark> ConnectionMark::create(uint8_t net, const std::string& client_name, std::string* error)
{
    const std::string dir = netDirectory(net);
    if (!makeDirectories(dir, error))
        return nullptr;
    const std::string name = std::to_string(::getpid()) + "-" + std::to_string(mark_counter++);
    // Locked under a name no checker looks at, then renamed: a checker never
    // sees the file unlocked and takes it for stale.
    const std::string temporary = dir + "/." + name;
    const std::string path = dir + "/" + name;
    FileDescriptor file(::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    const uint64_t zero = 0;
    uint64_t* counter = nullptr;
    // Each step runs only if the one before succeeded. The zero counter is written before mapping,
    // so the mapped 8 bytes exist in the file, and the name follows at offset 8.
    const bool made = file.valid() && ::flock(file.get(), LOCK_SH) == 0 &&
                      ::pwrite(file.get(), &zero, kCounterBytes, 0) == static_cast<ssize_t>(kCounterBytes) &&
                      ::pwrite(file.get(), client_name.data(), client_name.size(), kCounterBytes) ==
                          static_cast<ssize_t>(client_name.size()) &&
                      (counter = mapCounter(file.get(), PROT_READ | PROT_WRITE)) != nullptr &&
                      ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!made) {
        if (error)
            *error = "cannot create connection mark " + path + ": " + std::strerror(errno);
        // On failure the mapping, if made, is released and the temporary file removed, so no
        // half-made mark stays under either name.
        if (counter)
            ::munmap(counter, kCounterBytes);
        ::unlink(temporary.c_str());
        return nullptr;
    }
    return std::unique_ptr<ConnectionMark>(new ConnectionMark(std::move(file), path, counter));
}

// Unlinks the mark first, so listings stop seeing it; file_ is destroyed only after this body.
ConnectionMark::~ConnectionMark()
{
    ::unlink(path_.c_str());
    ::munmap(counter_, kCounterBytes);
}

void ConnectionMark::addTransmitDrops(uint64_t count)
{
    // atomic_ref makes the in-place update atomic for every process mapping the same file.
    std::atomic_ref<uint64_t>(*counter_).fetch_add(count, std::memory_order_relaxed);
}

uint64_t ConnectionMark::transmitDrops() const
{
    return std::atomic_ref<uint64_t>(*counter_).load(std::memory_order_relaxed);
}

bool netIsActive(uint8_t net)
{
    return !liveMarks(net).empty();
}

std::vector<ConnectedClient> connectedClients()
{
    std::vector<ConnectedClient> clients;
    // Scans nets 1..kMaxNets; each liveMarks call also removes the stale marks it finds.
    for (uint8_t net = 1; net <= kMaxNets; ++net) {
        for (const std::string& mark : liveMarks(net)) {
            const FileDescriptor file(::open((netDirectory(net) + "/" + mark).c_str(), O_RDONLY | O_CLOEXEC));
            if (!file.valid())
                continue;  // disconnected meanwhile
            ConnectedClient client{net, mark, "", 0};
            char name[64] = {};
            // Reads at most 63 bytes of name after the 8-byte counter, so a longer name is cut.
            const ssize_t length = ::pread(file.get(), name, sizeof(name) - 1, kCounterBytes);
            if (length > 0)
                client.name.assign(name, static_cast<size_t>(length));
            if (uint64_t* counter = mapCounter(file.get(), PROT_READ)) {
                client.transmit_drops = std::atomic_ref<uint64_t>(*counter).load(std::memory_order_relaxed);
                ::munmap(counter, kCounterBytes);
            }
            clients.push_back(client);
        }
    }
    return clients;
}

}  // namespace pcan
