/*
 * Collects bus frames in 100 ms receive slices until the timeout ends. Returns true as soon as any
 * 8-byte frame decodes as the greeting signature; every other frame is ignored.
 */
#include "tests/support/greeting.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "param/param_protocol.h"

bool WaitForGreeting(vbus::Endpoint& listener, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<vbus::Frame> frames;
    while (std::chrono::steady_clock::now() < deadline) {
        frames.clear();
        listener.receive(frames, 100);
        for (const vbus::Frame& frame : frames) {
            ProtocolFrame bytes;
            std::copy(std::begin(frame.data), std::end(frame.data), bytes.begin());
            if (frame.len == 8 && DecodeGreetingSignature(bytes))
                return true;
        }
    }
    return false;
}
