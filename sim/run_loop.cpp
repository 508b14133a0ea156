/*
 * Runs the simulator's main loop. It installs the stop handlers and blocks SIGINT and SIGTERM,
 * then builds a traffic generator if a rate is set and queues the device's greeting. Each pass
 * logs and sends the queued frames, then waits with ppoll until the earliest due time of the
 * device or the traffic, with the stop signals unblocked only during that wait. It then feeds
 * received frames and the current time back into the device. The device's answers go out at the
 * top of the next pass. All times come from one monotonic millisecond clock.
 */
#include "sim/run_loop.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace sim {
namespace {

// Set only by the signal handler and checked right after each wait; volatile sig_atomic_t is the
// type a handler may write.
volatile sig_atomic_t stop_requested = 0;

void requestStop(int)
{
    stop_requested = 1;
}

uint64_t nowMs()
{
    // The first call fixes the origin, so times start near zero and do not jump when the wall
    // clock is changed.
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void logFrame(const char* direction, const vbus::Frame& frame)
{
    // Three characters (" XX") for each of up to eight bytes plus the terminator; the loop also
    // stops at 8, so a larger len cannot overrun the buffer.
    char bytes[3 * 8 + 1] = "";
    for (unsigned i = 0; i < frame.len && i < 8; ++i)
        std::snprintf(bytes + 3 * i, 4, " %02X", frame.data[i]);
    std::fprintf(stderr, "ecu-sim: %s 0x%03X [%u]%s\n", direction, frame.id, frame.len, bytes);
}

// SIGINT and SIGTERM are blocked except while waiting, so a stop request
// always interrupts the wait and is never lost between check and wait.
sigset_t blockStopSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    sigset_t stop_signals, previous;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // The mask in force before blocking, minus the two stop signals, is what ppoll installs while
    // waiting, so only the wait can be interrupted by them.
    sigprocmask(SIG_BLOCK, &stop_signals, &previous);
    sigdelset(&previous, SIGINT);
    sigdelset(&previous, SIGTERM);
    return previous;
}

// True when SIGINT or SIGTERM waits to be delivered.
bool stopPending()
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

// Sends one datagram's worth at a time and gives up when a stop is pending:
// a listener that does not read makes every datagram wait up to a second.
bool sendUnlessStopped(vbus::Endpoint& endpoint, const std::vector<vbus::Frame>& frames)
{
    // Frames go out in chunks of kMaxRecordsPerDatagram; for example, with a limit of 10, 25
    // frames leave as 10, 10 and 5, and a pending stop is checked before each chunk.
    for (size_t first = 0; first < frames.size(); first += vbus::kMaxRecordsPerDatagram) {
        if (stopPending())
            return false;
        endpoint.send(frames.data() + first, std::min(vbus::kMaxRecordsPerDatagram, frames.size() - first));
    }
    return true;
}

}  // namespace

int runOnBus(vbus::Endpoint& endpoint, SimDevice& device, uint16_t rx_id, const RunSettings& settings)
{
    // Blocking must come before the first wait, so that a signal arriving earlier stays pending
    // instead of being lost.
    const sigset_t wait_mask = blockStopSignals();
    std::optional<TrafficGenerator> traffic;
    if (settings.traffic_rate)
        traffic.emplace(settings.messages, *settings.traffic_rate, nowMs());

    std::vector<vbus::Frame> received;
    std::vector<vbus::Frame> out;
    // The greeting lands in out and is sent in the first pass of the loop.
    device.start(nowMs(), out);
    for (;;) {
        // Only the device's frames are logged; traffic frames are appended after logging.
        if (settings.verbose)
            for (const vbus::Frame& frame : out)
                logFrame("tx", frame);
        if (traffic)
            traffic->due(nowMs(), out);
        if (!sendUnlessStopped(endpoint, out))
            return 0;
        out.clear();

        // With no due time from either source, next stays empty and ppoll waits with no timeout,
        // until a frame or a signal arrives.
        std::optional<uint64_t> next = device.nextDueMs();
        if (traffic)
            next = std::min(next.value_or(UINT64_MAX), traffic->nextDueMs());
        timespec timeout{};
        const uint64_t now = nowMs();
        // A time already reached leaves the timeout at zero, so ppoll returns at once.
        if (next && *next > now) {
            const uint64_t wait = *next - now;
            timeout.tv_sec = static_cast<time_t>(wait / 1000);
            timeout.tv_nsec = static_cast<long>(wait % 1000) * 1'000'000;
        }
        pollfd descriptor{endpoint.fd(), POLLIN, 0};
        // EINTR is the normal result of a stop signal during the wait; any other failure ends the
        // run with status 1.
        if (ppoll(&descriptor, 1, next ? &timeout : nullptr, &wait_mask) < 0 && errno != EINTR) {
            std::fprintf(stderr, "ecu-sim: waiting for frames failed: %s\n", std::strerror(errno));
            return 1;
        }
        if (stop_requested)
            return 0;

        received.clear();
        endpoint.receive(received);
        // One timestamp serves the whole batch, so delays of answers in the same batch start
        // together.
        const uint64_t received_ms = nowMs();
        for (const vbus::Frame& frame : received) {
            // The mask drops the flag bits above the 29-bit identifier, so flagged frames on rx_id
            // are logged even though the device ignores them.
            if (settings.verbose && (frame.id & 0x1FFFFFFFu) == rx_id)
                logFrame("rx", frame);
            device.receive(frame, received_ms, out);
        }
        // Releases delayed answers and events due by now; their frames are sent at the top of the
        // next pass.
        device.poll(nowMs(), out);
    }
}

}  // namespace sim
