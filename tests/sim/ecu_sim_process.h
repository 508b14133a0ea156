#pragma once
// Runs ecu-sim as a child process on a private bus and talks to it through
// an endpoint of its own, the way the tool does.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frames.h"
#include "tests/support/child_process.h"
#include "tests/support/remove_tree.h"

namespace simtest {

class EcuSimProcess : public ::testing::Test {
protected:
    // Generous upper bound for an answer; a healthy run needs milliseconds.
    static constexpr int kAnswerTimeoutMs = 5000;

    void SetUp() override
    {
        char pattern[] = "/tmp/ecu-sim-test-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        ::setenv("DEDID_PCAN_DIR", dir_.c_str(), 1);
        std::string error;
        client_ = vbus::Endpoint::open("bus0", &error);
        ASSERT_TRUE(client_) << error;
    }

    void TearDown() override
    {
        sim_.reset();
        client_.reset();
        ::unsetenv("DEDID_PCAN_DIR");
        RemoveTree(dir_);
    }

    // The command line of ecu-sim with the given options, on bus0 unless told otherwise.
    static std::vector<std::string> simCommand(std::vector<std::string> args, bool on_bus = true)
    {
        if (on_bus)
            args.insert(args.begin(), {"--bus", "bus0"});
        args.insert(args.begin(), ECU_SIM_PATH);
        return args;
    }

    // Starts ecu-sim on bus0 with the given options.
    void start(const std::vector<std::string>& args) { sim_ = std::make_unique<ChildProcess>(simCommand(args)); }

    // The next frame the device sends on id, or a frame of length 0xFF when none comes.
    vbus::Frame next(uint32_t id = kTx)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
        for (;;) {
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                if (it->id == id) {
                    const vbus::Frame frame = *it;
                    pending_.erase(it);
                    return frame;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return vbus::Frame{id, 0xFF, {}};
            std::vector<vbus::Frame> frames;
            client_->receive(frames, static_cast<int>(left.count()));
            // Only the frames of interest are kept: traffic may run beside.
            for (const vbus::Frame& frame : frames)
                if (frame.id == kTx || pending_.size() < 1000)
                    pending_.push_back(frame);
        }
    }

    ProtocolFrame nextPayload(uint32_t id = kTx)
    {
        const vbus::Frame frame = next(id);
        EXPECT_EQ(8, frame.len);
        ProtocolFrame payload{};
        std::copy(std::begin(frame.data), std::end(frame.data), payload.begin());
        return payload;
    }

    std::vector<ProtocolFrame> exchange(const std::vector<vbus::Frame>& requests, size_t answers)
    {
        client_->send(requests.data(), requests.size());
        std::vector<ProtocolFrame> received;
        for (size_t i = 0; i < answers; ++i)
            received.push_back(nextPayload());
        return received;
    }

    std::string dir_;
    std::unique_ptr<vbus::Endpoint> client_;
    std::unique_ptr<ChildProcess> sim_;
    std::deque<vbus::Frame> pending_;
};

}  // namespace simtest
