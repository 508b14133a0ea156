#include "platform/pcan/state_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pcan/virtual_bus.h"

namespace pcan {
namespace {

std::string describe(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string adapterListPath() { return vbus::stateDirectory() + "/adapters"; }
std::string netRegistryPath() { return vbus::stateDirectory() + "/nets"; }
std::string connectionDirectory() { return vbus::stateDirectory() + "/connections"; }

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

bool readStateFile(const std::string& path, std::string& text, std::string* error)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        if (error)
            *error = describe("cannot read", path);
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = describe("cannot read", path);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool replaceStateFile(const std::string& path, const std::string& text, std::string* error)
{
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = describe("cannot create", temporary);
        return false;
    }
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!written && error)
        *error = describe("cannot write", temporary);
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        if (written && error)
            *error = describe("cannot replace", path);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace pcan
