// Throughput of ecu-sim on the virtual bus: parameter reads answered per
// second for a client that sends the next request as soon as the answer is
// in, and the sustained frame rate of the traffic generator at a listener.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pcan/virtual_bus.h"
#include "tests/support/child_process.h"
#include "tests/support/greeting.h"
#include "tests/support/remove_tree.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMeasureSeconds = 2.0;
// 1 Mbit/s carries about 9,000 frames/s of 8 bytes.
constexpr double kBusLimitFramesPerSecond = 9000.0;
constexpr double kTrafficGoal = 50.0;  // times the bus limit

std::vector<std::string> simCommand(const std::vector<std::string>& options)
{
    std::vector<std::string> args = {ECU_SIM_PATH, "--bus", "bench"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void measureReads(vbus::Endpoint& client)
{
    ChildProcess sim(simCommand({"--no-description"}));
    if (!WaitForGreeting(client)) {
        std::printf("reads: ecu-sim did not greet\n");
        return;
    }
    vbus::Frame request;
    request.id = 0x100;
    request.len = 8;
    request.data[0] = 4;  // read parameter 5
    request.data[3] = 5;
    std::vector<vbus::Frame> frames;
    uint64_t answered = 0;
    const auto start = Clock::now();
    while (seconds(start) < kMeasureSeconds) {
        client.send(request);
        bool done = false;
        while (!done) {
            frames.clear();
            if (client.receive(frames, 1000) == 0) {
                std::printf("reads: no answer within a second\n");
                return;
            }
            for (const vbus::Frame& frame : frames)
                done = done || (frame.id == 0x101 && frame.data[0] == 0x84);
        }
        ++answered;
    }
    const double rate = answered / seconds(start);
    std::printf("parameter reads answered: %.0f per second (%llu in %.1f s; goal 20000)\n", rate,
                static_cast<unsigned long long>(answered), kMeasureSeconds);
}

void measureTraffic(vbus::Endpoint& listener, const std::string& description, const std::string& rate)
{
    ChildProcess sim(simCommand({"--description", description, "--traffic", rate}));
    if (!WaitForGreeting(listener)) {
        std::printf("traffic: ecu-sim did not greet\n");
        return;
    }
    std::vector<vbus::Frame> frames;
    frames.reserve(1 << 16);
    uint64_t received = 0;
    const auto start = Clock::now();
    while (seconds(start) < kMeasureSeconds) {
        frames.clear();
        received += listener.receive(frames, 100);
    }
    const double per_second = received / seconds(start);
    std::printf("traffic at --traffic %s: %.0f frames/s received (%.1f x the 1 Mbit/s bus limit; goal %.0f x)\n",
                rate.c_str(), per_second, per_second / kBusLimitFramesPerSecond, kTrafficGoal);
    sim.kill();
    sim.wait();
    // Drain what is still queued so that the next measurement starts clean.
    while (listener.receive(frames, 50) > 0)
        frames.clear();
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/bench-sim-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ::setenv("DEDID_PCAN_DIR", dir.c_str(), 1);
    const std::string description = dir + "/traffic.xml";
    std::ofstream(description) << R"(<device><canmsglist>
  <canmsg><name>a</name><canid>0x180</canid><dlc>8</dlc><byteorder byteorder="LITTLE_ENDIAN"/>
    <signal><name>s</name><startbit>0</startbit><nbits>16</nbits></signal></canmsg>
  <canmsg><name>b</name><canid>0x281</canid><dlc>4</dlc><byteorder byteorder="BIG_ENDIAN"/>
    <signal><name>t</name><startbit>0</startbit><nbits>32</nbits></signal></canmsg>
</canmsglist></device>)";

    std::string error;
    auto client = vbus::Endpoint::open("bench", &error);
    if (!client) {
        std::fprintf(stderr, "bench_sim: %s\n", error.c_str());
        return 1;
    }
    measureReads(*client);
    measureTraffic(*client, description, "450000");
    measureTraffic(*client, description, "max");
    client.reset();
    RemoveTree(dir);
    return 0;
}
