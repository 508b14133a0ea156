#include "platform/pcan/connections.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/pcan/state_files.h"

namespace pcan {
namespace {

std::atomic<unsigned> mark_counter{0};

std::string netDirectory(uint8_t net)
{
    return connectionDirectory() + "/" + std::to_string(net);
}

// A file whose exclusive lock we get has no live owner.
bool isStale(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;  // vanished meanwhile: not ours to judge
    const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale)
        ::unlink(path.c_str());
    ::close(fd);
    return stale;
}

}  // namespace

std::unique_ptr<ConnectionMark> ConnectionMark::create(uint8_t net, std::string* error)
{
    const std::string dir = netDirectory(net);
    if (!makeDirectories(dir, error))
        return nullptr;
    const std::string name = std::to_string(::getpid()) + "-" + std::to_string(mark_counter++);
    // Locked under a name no checker looks at, then renamed: a checker never
    // sees the file unlocked and takes it for stale.
    const std::string temporary = dir + "/." + name;
    const std::string path = dir + "/" + name;
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_SH) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (error)
            *error = "cannot create connection mark " + path + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return nullptr;
    }
    return std::unique_ptr<ConnectionMark>(new ConnectionMark(fd, path));
}

ConnectionMark::~ConnectionMark()
{
    ::unlink(path_.c_str());
    ::close(fd_);
}

bool netIsActive(uint8_t net)
{
    const std::string dir = netDirectory(net);
    DIR* listing = ::opendir(dir.c_str());
    if (!listing)
        return false;
    std::vector<std::string> marks;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.')
            marks.push_back(dir + "/" + entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& mark : marks) {
        if (!isStale(mark))
            return true;
    }
    return false;
}

}  // namespace pcan
