// Throughput and latency of the CAN driver between two processes on one
// virtual bus: a writer using CAN_Write and a reader draining with CAN_Read
// every 20 ms, as the receive dispatcher does. Each frame carries its sequence
// number and the driver time of its CAN_Write; the reader checks for gaps and
// takes the latency to the receiving driver's time stamp.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/pcan/adapter_list.h"
#include "platform/pcan/driver_clock.h"
#include "platform/pcan/net_registry.h"
#include "platform/pcan/pcan.h"
#include "tests/support/remove_tree.h"

namespace {

constexpr double kClassicCanFramesPerSecond = 9000;  // 8-byte frames at 1 Mbit/s
constexpr uint32_t kEndMarkerId = 0x7FF;

struct Phase {
    const char* title;
    uint32_t frames;
    double rate;  // frames per second; 0: as fast as CAN_Write takes them
};

constexpr double kGoalRate = 50 * kClassicCanFramesPerSecond;
// The reader gives up when the writer sends nothing for this long.
constexpr auto kWriterSilenceLimit = std::chrono::seconds(10);

const Phase kPhases[] = {
    {"flat out", 1'000'000, 0},
    {"at classic CAN rate", 9'000, kClassicCanFramesPerSecond},
    {"at 50 x classic CAN rate", 450'000, kGoalRate},
    {"at 100 x classic CAN rate", 900'000, 100 * kClassicCanFramesPerSecond},
    {"at 200 x classic CAN rate", 1'800'000, 200 * kClassicCanFramesPerSecond},
};
// A paced writer wakes once per slot and writes the frames due by then.
constexpr auto kPacingSlot = std::chrono::milliseconds(1);

void put32(uint8_t* bytes, uint32_t value)
{
    std::memcpy(bytes, &value, 4);
}

uint32_t get32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

bool check(uint32_t result, const char* what)
{
    if (result == CAN_ERR_OK)
        return true;
    char text[256];
    CAN_GetErrText(result, text);
    std::fprintf(stderr, "bench_pcan: %s: %s\n", what, text);
    return false;
}

bool connect(HCANCLIENT& client, HCANNET& net)
{
    return check(CAN_RegisterClient("bench", 0, &client), "register client") &&
           check(CAN_ConnectToNet(client, "bench", &net), "connect") &&
           check(CAN_RegisterMsg(client, net, nullptr, nullptr), "open filter");
}

struct PhaseResult {
    uint32_t received = 0;
    uint32_t lost = 0;
    uint32_t overruns = 0;  // receive-queue overflows the reader was told of
    uint64_t first_rx = 0, last_rx = 0;
    std::vector<uint32_t> latencies;
};

struct PhaseFigures {
    double rate = 0;  // delivered frames per second
    uint32_t p99_us = 0;
};

PhaseFigures report(const Phase& phase, PhaseResult& r)
{
    std::sort(r.latencies.begin(), r.latencies.end());
    const auto at = [&](double q) {
        return r.latencies.empty() ? 0u : r.latencies[static_cast<size_t>(q * (r.latencies.size() - 1))];
    };
    const double seconds = (r.last_rx - r.first_rx) / 1e6;
    const double rate = seconds > 0 ? r.received / seconds : 0;
    std::printf(
        "%-26s sent %8u  received %8u  lost %6u  delivered %9.0f frames/s = %6.1f x classic CAN  "
        "latency median %5u us  p99 %6u us  max %7u us  queue overruns %u\n",
        phase.title, phase.frames, r.received, r.lost, rate, rate / kClassicCanFramesPerSecond, at(0.5), at(0.99),
        r.latencies.empty() ? 0u : r.latencies.back(), r.overruns);
    std::fflush(stdout);
    return {rate, at(0.99)};
}

// The goals: at least 50 times the classic CAN rate delivered without loss,
// and a 99th-percentile latency below 1 ms at that rate.
// A paced phase counts with the rate it offered: the measured rate of a phase
// that lasts about a second is a little below its pace.
void reportGoals(double best_lossless_rate, uint32_t p99_at_goal_rate)
{
    const double ratio = best_lossless_rate / kClassicCanFramesPerSecond;
    std::printf("goal: >= 50 x classic CAN without loss: highest lossless rate %.1f x  %s\n", ratio,
                ratio >= 50 ? "met" : "MISSED");
    std::printf("goal: p99 latency < 1000 us at 50 x classic CAN: %u us  %s\n", p99_at_goal_rate,
                p99_at_goal_rate < 1000 ? "met" : "MISSED");
    std::fflush(stdout);
}

// How late this machine wakes a thread that sleeps 500 us, over two seconds:
// the floor under any latency figure of a driver that hands frames between threads.
void reportSchedulerBaseline()
{
    using Clock = std::chrono::steady_clock;
    std::vector<uint32_t> late_us;
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < end) {
        const auto asleep = Clock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const auto slept = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asleep).count();
        late_us.push_back(static_cast<uint32_t>(std::max<int64_t>(0, slept - 500)));
    }
    std::sort(late_us.begin(), late_us.end());
    std::printf("scheduler baseline: a 500 us sleep wakes late by median %u us, p99 %u us, max %u us\n",
                late_us[late_us.size() / 2], late_us[static_cast<size_t>(0.99 * (late_us.size() - 1))], late_us.back());
    std::fflush(stdout);
}

int reader(int ready_fd)
{
    HCANCLIENT client = 0;
    HCANNET net = 0;
    if (!connect(client, net))
        return 1;
    [[maybe_unused]] const ssize_t ignored = ::write(ready_fd, "r", 1);
    ::close(ready_fd);
    size_t phase = 0;
    PhaseResult result;
    uint32_t expected = 0;
    double best_lossless_rate = 0;
    uint32_t p99_at_goal_rate = UINT32_MAX;
    auto last_frame = std::chrono::steady_clock::now();
    while (phase < std::size(kPhases)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (std::chrono::steady_clock::now() - last_frame > kWriterSilenceLimit) {
            std::fprintf(stderr, "bench_pcan: no frame for %lld s: the writer stopped\n",
                         static_cast<long long>(kWriterSilenceLimit.count()));
            return 1;
        }
        CanMsg msg;
        CanTimestamp time;
        while (CAN_Read(client, &msg, nullptr, &time) == CAN_ERR_OK) {
            last_frame = std::chrono::steady_clock::now();
            if (msg.msgtype == CAN_MSGTYPE_STATUS) {
                result.overruns += msg.data[3] == CAN_ERR_QOVERRUN;
                continue;
            }
            if (msg.id == kEndMarkerId) {
                result.lost += kPhases[phase].frames - expected;
                const PhaseFigures figures = report(kPhases[phase], result);
                const double offered = kPhases[phase].rate > 0 ? kPhases[phase].rate : figures.rate;
                if (result.lost == 0)
                    best_lossless_rate = std::max(best_lossless_rate, offered);
                if (kPhases[phase].rate == kGoalRate)
                    p99_at_goal_rate = figures.p99_us;
                ++phase;
                result = PhaseResult{};
                expected = 0;
                continue;
            }
            const uint32_t sequence = get32(msg.data);
            const uint64_t rx = pcan::microsFromTimestamp(time);
            result.lost += sequence - expected;
            expected = sequence + 1;
            if (result.received++ == 0)
                result.first_rx = rx;
            result.last_rx = rx;
            result.latencies.push_back(static_cast<uint32_t>(rx) - get32(msg.data + 4));
        }
    }
    reportGoals(best_lossless_rate, p99_at_goal_rate);
    CAN_RemoveClient(client);
    return 0;
}

int writer()
{
    HCANCLIENT client = 0;
    HCANNET net = 0;
    if (!connect(client, net))
        return 1;
    uint64_t refused = 0;
    for (const Phase& phase : kPhases) {
        const uint64_t start = pcan::driverMicros();
        CanMsg msg;
        msg.len = 8;
        msg.id = 0x100;
        auto next_slot = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < phase.frames; ++i) {
            while (phase.rate > 0 && i >= (pcan::driverMicros() - start) * phase.rate / 1e6) {
                next_slot += kPacingSlot;
                std::this_thread::sleep_until(next_slot);
            }
            put32(msg.data, i);
            put32(msg.data + 4, static_cast<uint32_t>(pcan::driverMicros()));
            uint32_t result;
            while ((result = CAN_Write(client, net, &msg, nullptr)) == CAN_ERR_QXMTFULL) {
                ++refused;
                std::this_thread::yield();
            }
            if (!check(result, "write"))
                return 1;
        }
        const double seconds = (pcan::driverMicros() - start) / 1e6;
        std::printf("%-26s writer: %u frames in %.3f s = %.0f frames/s\n", phase.title, phase.frames, seconds,
                    phase.frames / seconds);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the reader drain first
        CanMsg end;
        end.id = kEndMarkerId;
        check(CAN_Write(client, net, &end, nullptr), "write end marker");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::printf("writes refused with a full transmit queue (retried): %llu\n",
                static_cast<unsigned long long>(refused));
    CAN_RemoveClient(client);
    return 0;
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/bench-pcan-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    std::filesystem::create_directory(dir + "/sys");
    ::setenv("DEDID_PCAN_DIR", dir.c_str(), 1);
    ::setenv("DEDID_SYSFS_ROOT", (dir + "/sys").c_str(), 1);
    std::string detail;
    pcan::NetEntry net{0, "pcan_usb", "vdev:1", 0x0014, "bench"};
    uint32_t result = pcan::addVirtualAdapter({"pcan_usb", 1, "bench", "bench adapter"}, &detail);
    if (result == CAN_ERR_OK)
        result = pcan::registerNet(net, &detail);
    if (!check(result, ("set-up: " + detail).c_str()))
        return 1;

    reportSchedulerBaseline();

    // Fork before this process starts any driver thread.
    int ready[2];
    if (::pipe(ready) != 0)
        return 1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        std::_Exit(reader(ready[1]));
    }
    ::close(ready[1]);
    char byte;
    int status = 1;
    if (::read(ready[0], &byte, 1) == 1)
        status = writer();
    ::waitpid(child, nullptr, 0);
    RemoveTree(dir);
    return status;
}
