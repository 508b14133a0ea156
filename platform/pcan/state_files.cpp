#include "platform/pcan/state_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/pcan/virtual_bus.h"

namespace pcan {
namespace {

std::string describe(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string adapterListPath()
{
    return vbus::stateDirectory() + "/adapters";
}
std::string netRegistryPath()
{
    return vbus::stateDirectory() + "/nets";
}
std::string connectionDirectory()
{
    return vbus::stateDirectory() + "/connections";
}

bool makeDirectories(const std::string& path, std::string* error)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = describe("cannot create directory", prefix);
            return false;
        }
    }
    return true;
}

StateLock::StateLock(std::string* error)
{
    const std::string dir = vbus::stateDirectory();
    if (!makeDirectories(dir, error))
        return;
    const std::string path = dir + "/lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        if (error)
            *error = describe("cannot open", path);
        return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        if (error)
            *error = describe("cannot lock", path);
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

StateLock::~StateLock()
{
    if (fd_ >= 0)
        ::close(fd_);  // closing releases the flock
}

}  // namespace pcan
