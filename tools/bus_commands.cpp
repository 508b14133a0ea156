// pcan-netconfig send, dump and status: frames on a virtual bus.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/pcan/virtual_bus.h"
#include "tools/frame_text.h"
#include "tools/netconfig_commands.h"

namespace tools {
namespace {

volatile sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
    interrupted = 1;
}

std::unique_ptr<vbus::Endpoint> openBus(const std::string& bus)
{
    std::string error;
    auto endpoint = vbus::Endpoint::open(bus, &error);
    if (!endpoint)
        std::fprintf(stderr, "pcan-netconfig: %s\n", error.c_str());
    return endpoint;
}

}  // namespace

int sendFrame(const std::string& bus, const vbus::Frame& frame)
{
    const auto endpoint = openBus(bus);
    if (!endpoint)
        return 1;
    endpoint->send(frame);
    return 0;
}

int dumpBus(const std::string& bus, double seconds)
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    const auto endpoint = openBus(bus);
    if (!endpoint)
        return 1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<vbus::Frame> frames;
    while (!interrupted && (seconds < 0 || std::chrono::steady_clock::now() < end)) {
        frames.clear();
        endpoint->receive(frames, 100);  // short waits, so the end and signals are seen in time
        for (const vbus::Frame& frame : frames) {
            if (std::printf("%s\n", formatFrameLine(frame).c_str()) < 0 || std::fflush(stdout) != 0)
                return 1;  // nobody reads any more
        }
    }
    return 0;
}

}  // namespace tools
