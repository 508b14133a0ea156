/*
 * Locates the driver's state files under the virtual-bus state directory and creates that
 * directory. It also removes temporary files left by dead writers and takes an exclusive lock on
 * the directory. StateLock creates the directory, opens the lock file and blocks in flock until it
 * holds the lock, keeping the descriptor open as the lock. A temporary file is known by its name,
 * which carries the writer's process id, and is removed only when no process with that id exists.
 */
#include "platform/pcan/state_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/pcan/virtual_bus.h"

namespace pcan {
namespace {

std::string describe(const std::string& what, const std::string& path)
{
    // Reads errno, so it must be called before anything else can change it.
    return what + " " + path + ": " + std::strerror(errno);
}

bool isDecimal(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The writer's process id of a temporary file name ".NAME.PID.N.tmp"; 0 for other names.
pid_t tempFileWriter(const std::string& name)
{
    const std::string suffix = ".tmp";
    // Example: ".nets.1234.7.tmp" has stem ".nets.1234.7", counter 7 and process id 1234.
    if (name.size() <= suffix.size() || name[0] != '.' || !name.ends_with(suffix))
        return 0;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const size_t counter_dot = stem.rfind('.');
    if (counter_dot == 0 || counter_dot == std::string::npos || !isDecimal(stem.substr(counter_dot + 1)))
        return 0;
    // counter_dot is above 0 here, so counter_dot - 1 cannot wrap; a pid dot at 0 leaves no name,
    // so ".1234.7.tmp" gives 0.
    const size_t pid_dot = stem.rfind('.', counter_dot - 1);
    if (pid_dot == 0 || pid_dot == std::string::npos)
        return 0;
    const std::string pid = stem.substr(pid_dot + 1, counter_dot - pid_dot - 1);
    // An empty id between two dots fails isDecimal, and at most nine digits keep the value within
    // a 32-bit pid_t.
    if (!isDecimal(pid) || pid.size() > 9)
        return 0;
    return static_cast<pid_t>(std::atol(pid.c_str()));
}

bool processExists(pid_t pid)
{
    // Signal 0 only checks that the process exists.
    return ::kill(pid, 0) == 0 || errno == EPERM;  // EPERM: it exists but belongs to another user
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
    // Each prefix ending before a slash, and then the whole path, is created from the root down; a
    // trailing slash repeats the whole path, which EEXIST allows.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string prefix = path.substr(0, pos);
        // New directories are owner-only; an existing one keeps its mode.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = describe("cannot create directory", prefix);
            return false;
        }
    }
    return true;
}

void removeTempFilesOfDeadProcesses(const std::string& dir)
{
    // closedir runs when listing leaves scope, and an unopenable directory is ignored.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), ::closedir);
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing.get())) {
        const pid_t writer = tempFileWriter(entry->d_name);
        // Files of live processes and all other names are left alone, and unlink failures are
        // ignored.
        if (writer > 0 && !processExists(writer))
            ::unlink((dir + "/" + entry->d_name).c_str());
    }
}

StateLock::StateLock(std::string* error)
{
    const std::string dir = vbus::stateDirectory();
    if (!makeDirectories(dir, error))
        return;
    const std::string path = dir + "/lock";
    // The lock file is created when needed, and the lock lasts as long as fd_ stays open.
    fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd_.valid()) {
        if (error)
            *error = describe("cannot open", path);
        return;
    }
    // Blocks until no other process holds the lock; an interrupting signal restarts the wait.
    while (::flock(fd_.get(), LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        if (error)
            *error = describe("cannot lock", path);
        // An invalid fd_ after construction marks that the lock was not obtained, whichever step
        // failed.
        fd_.reset();
        return;
    }
}

}  // namespace pcan
