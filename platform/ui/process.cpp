/*
 * Starts other programs and waits for them while events keep being handled, holds a per-user
 * instance lock, and turns SIGINT and SIGTERM into a call on the user-interface thread.
 * RunProgramAndWait polls waitpid from inside WaitUntil and falls back to a blocking wait when
 * that loop cannot run. The instance lock is an flock on a file named after the user id, and the
 * descriptor stays open in a function-local static until the process ends. The signal handler only
 * adds to an eventfd counter. That descriptor is watched through WatchDescriptor, whose handler
 * drains the counter and then calls onSignal.
 */
#include "platform/ui/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/ui/uirt.h"

extern char** environ;

// The char pointers point into argv's strings, which outlive the spawn. posix_spawnp searches PATH
// for args[0].
int RunProgramAndWait(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return kUiBadValue;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0) {
        DebugPrintf("cannot start %s: %s\n", argv[0].c_str(), strerror(error));
        return kUiFailed;
    }
    int status = 0;
    pid_t done = 0;
    // No time limit: the program decides when it ends; the window stays alive.
    WaitUntil([&] { return (done = waitpid(child, &status, WNOHANG)) != 0; }, 1e9);
    if (done == 0)  // a wait was already in progress: block without events
        done = waitpid(child, &status, 0);
    if (done < 0)
        return kUiFailed;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

int CheckForDuplicateAppInstance(int* anotherInstance)
{
    static std::mutex mutex;
    // Both the descriptor and the answer are kept, so later calls repeat the first result and the
    // lock stays held.
    static int lockFd = -1;
    static bool another = false;
    std::lock_guard lock(mutex);
    if (lockFd < 0) {
        const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
        const std::string folder = runtimeDir && *runtimeDir ? runtimeDir : "/tmp";
        const std::string path = folder + "/DEDID-" + std::to_string(getuid()) + ".lock";
        // Close-on-exec: programs we start must not keep the lock after we end.
        lockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0) {
            DebugPrintf("cannot open the instance lock %s: %s\n", path.c_str(), strerror(errno));
            return kUiFailed;
        }
        // EWOULDBLOCK means another process holds the lock. Any other failure closes the file, so
        // the next call tries again.
        another = flock(lockFd, LOCK_EX | LOCK_NB) != 0;
        if (another && errno != EWOULDBLOCK) {
            close(lockFd);
            lockFd = -1;
            return kUiFailed;
        }
    }
    *anotherInstance = another ? 1 : 0;
    return 0;
}

namespace {

// Atomic so that the signal handler can read it without a lock.
std::atomic<int> signalFd{-1};

// Writing 1 to an eventfd adds to its counter; write is allowed inside a signal handler.
void OnTerminationSignal(int)
{
    const uint64_t one = 1;
    (void)!write(signalFd.load(), &one, sizeof one);
}

}  // namespace

int HandleTerminationSignals(std::function<void()> onSignal)
{
    if (signalFd.load() < 0) {
        const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (fd < 0)
            return kUiFailed;
        signalFd = fd;
    }
    const int fd = signalFd.load();
    const int result = WatchDescriptor(fd, [fd, onSignal = std::move(onSignal)] {
        uint64_t count = 0;
        // A read returns the counter and resets it to zero, so several signals that arrive before
        // the handler runs call onSignal once.
        if (read(fd, &count, sizeof count) == sizeof count)
            onSignal();
    });
    if (result != 0)
        return result;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return 0;
}
