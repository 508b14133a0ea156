// pcan-netconfig send, dump, replay and status: frames on a virtual bus.
#include <signal.h>
#include <time.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "platform/pcan/virtual_bus.h"
#include "platform/whole_file.h"
#include "tools/candump_log.h"
#include "tools/frame_text.h"
#include "tools/netconfig_commands.h"

namespace tools {
namespace {

// Set by onInterrupt and polled by dumpBus. volatile sig_atomic_t makes the write from a signal
// handler well defined.
volatile sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
    interrupted = 1;
}

// Opens the named bus and prints the error to stderr on failure. Callers return 1 when it gives
// null.
std::unique_ptr<vbus::Endpoint> openBus(const std::string& bus)
{
    std::string error;
    auto endpoint = vbus::Endpoint::open(bus, &error);
    if (!endpoint)
        std::fprintf(stderr, "pcan-netconfig: %s\n", error.c_str());
    return endpoint;
}

// Wall-clock microseconds for log time stamps, unlike the steady clock that times the loop. For
// example, 2 s plus 500000 ns gives 2000000 + 500 = 2000500.
uint64_t wallClockMicros()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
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

// Prints frames from the bus until a signal arrives or until seconds have elapsed. A negative
// seconds value means no time limit.
int dumpBus(const std::string& bus, double seconds, DumpForm form)
{
    // Handlers are installed before the bus is opened, so SIGINT or SIGTERM ends the loop and
    // returns 0. SIGPIPE is ignored, so a closed reader makes printf or fflush fail instead of
    // killing the process.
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
        // One time stamp per received batch, which every frame in that batch shares.
        const uint64_t now = wallClockMicros();
        for (const vbus::Frame& frame : frames) {
            const std::string line =
                form == DumpForm::table ? formatFrameLine(frame) : formatLogLine({now, bus, frame});
            if (std::printf("%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0)
                return 1;  // nobody reads any more
        }
    }
    return 0;
}

// Replays a log file onto the bus, keeping the records' relative timing divided by speed. For
// example, at speed 2 a record 1.5 s after the first goes out at 0.75 s, and speed 0 sends
// everything at once.
int replayLog(const std::string& bus, const std::string& path, double speed)
{
    const WholeFileRead read = ReadWholeFile(path);
    if (read.status != WholeFileRead::Status::ok) {
        std::fprintf(stderr, "pcan-netconfig: %s\n", read.error.c_str());
        return 1;
    }
    const Result<std::vector<LogRecord>> log = parseLog(read.contents);
    if (!log) {
        std::fprintf(stderr, "pcan-netconfig: %s: %s\n", path.c_str(), log.error().c_str());
        return 1;
    }
    const auto endpoint = openBus(bus);
    if (!endpoint)
        return 1;
    const std::vector<LogRecord>& records = *log;
    const auto start = std::chrono::steady_clock::now();
    // When record i goes out: its distance from the first record, scaled; a
    // record stamped before the first goes at once.
    const auto due = [&](size_t i) {
        if (speed == 0 || records[i].micros <= records[0].micros)
            return start;
        const std::chrono::duration<double, std::micro> offset((records[i].micros - records[0].micros) / speed);
        return start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(offset);
    };
    std::vector<vbus::Frame> batch;
    for (size_t i = 0; i < records.size();) {
        std::this_thread::sleep_until(due(i));
        const auto now = std::chrono::steady_clock::now();
        batch.clear();
        // Gathers every record that is already due, up to the datagram limit, into one send. The
        // loop stops at the first record not yet due.
        while (i < records.size() && batch.size() < vbus::kMaxRecordsPerDatagram && due(i) <= now)
            batch.push_back(records[i++].frame);
        endpoint->send(batch.data(), batch.size());
    }
    // Any frames dropped by receivers make the command fail, after everything has been sent.
    if (endpoint->dropped() > 0) {
        std::fprintf(stderr, "pcan-netconfig: %" PRIu64 " frames were lost by receivers that did not read in time\n",
                     endpoint->dropped());
        return 1;
    }
    return 0;
}

}  // namespace tools
