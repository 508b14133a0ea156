#include "tests/support/greeting.h"

#include <chrono>
#include <vector>

bool WaitForGreeting(vbus::Endpoint& listener, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<vbus::Frame> frames;
    while (std::chrono::steady_clock::now() < deadline) {
        frames.clear();
        listener.receive(frames, 100);
        for (const vbus::Frame& frame : frames)
            if (frame.len == 8 && frame.data[0] == 0x89 && frame.data[1] == 0xA5 && frame.data[2] == 0xA5 &&
                frame.data[3] == 0xA5)
                return true;
    }
    return false;
}
