// The automation socket: accepts peers on a Unix stream socket and answers
// each complete line with one reply line, on the user-interface thread.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/debug_output.h"
#include "platform/ui/automation.h"
#include "platform/ui/uirt.h"

namespace {

// A command line longer than this is refused and its text dropped.
constexpr size_t kMaxLine = 64 * 1024;

struct Peer {
    std::string pending;  // text after the last complete line
    bool overlong = false;
};

int listenFd = -1;
std::string socketPath;
std::map<int, Peer> peers;

void ClosePeer(int fd)
{
    UnwatchDescriptor(fd);
    close(fd);
    peers.erase(fd);
}

bool Reply(int fd, std::string reply)
{
    reply += '\n';
    size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;  // the peer went away or stopped reading for a second
        sent += static_cast<size_t>(n);
    }
    return true;
}

void ReadPeer(int fd)
{
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        ClosePeer(fd);  // a line left unfinished is dropped with its peer
        return;
    }
    peers[fd].pending.append(buffer, static_cast<size_t>(n));
    for (;;) {
        // Commands may end the peer (quit) or the run-time: look it up each time.
        auto found = peers.find(fd);
        if (found == peers.end())
            return;
        Peer& peer = found->second;
        const size_t end = peer.pending.find('\n');
        if (end == std::string::npos) {
            if (peer.pending.size() > kMaxLine) {
                peer.pending.clear();
                peer.overlong = true;
            }
            return;
        }
        const std::string line = peer.pending.substr(0, end);
        peer.pending.erase(0, end + 1);
        std::string reply;
        if (peer.overlong) {
            peer.overlong = false;
            reply = "{\"ok\":false,\"error\":\"line too long\"}";
        } else {
            reply = RunAutomationCommand(line);
        }
        if (!Reply(fd, reply)) {
            ClosePeer(fd);
            return;
        }
    }
}

void AcceptPeer()
{
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const timeval patience{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    peers[fd] = Peer{};
    WatchDescriptor(fd, [fd] { ReadPeer(fd); });
}

// A socket file nobody listens on any more (a crashed run) may be replaced;
// anything else at the path is not ours to remove.
bool RemoveStaleSocket(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(info.st_mode))
        return false;
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool alive = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return !alive && unlink(path.c_str()) == 0;
}

}  // namespace

int StartAutomation(const std::string& path)
{
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        DebugPrintf("automation: socket path is empty or too long: %s\n", path.c_str());
        return kUiBadValue;
    }
    if (!RemoveStaleSocket(path)) {
        DebugPrintf("automation: %s exists and is not a stale socket; not listening\n", path.c_str());
        return kUiFailed;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Owner-only from the start: no moment in which others could connect.
    const mode_t oldMask = umask(0177);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(oldMask);
    if (!bound || listen(fd, 8) != 0 || WatchDescriptor(fd, AcceptPeer) != 0) {
        DebugPrintf("automation: cannot listen on %s: %s\n", path.c_str(), strerror(errno));
        if (fd >= 0)
            close(fd);
        return kUiFailed;
    }
    StopAutomation();
    listenFd = fd;
    socketPath = path;
    return 0;
}

int StartAutomationFromEnvironment()
{
    const char* path = std::getenv("DEDID_AUTOMATION");
    return path && *path ? StartAutomation(path) : 0;
}

void StopAutomation()
{
    while (!peers.empty())
        ClosePeer(peers.begin()->first);
    if (listenFd >= 0) {
        UnwatchDescriptor(listenFd);
        close(listenFd);
        unlink(socketPath.c_str());
        listenFd = -1;
    }
}
