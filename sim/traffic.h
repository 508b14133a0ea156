#pragma once
// Puts the described CAN messages on the bus in turn at a chosen total rate,
// each with a payload that changes from one frame to the next, so that an
// acquisition sees moving values.
#include <cstdint>
#include <vector>

#include "platform/canframe/bus_frame.h"
#include "sim/device_config.h"

namespace sim {

class TrafficGenerator {
public:
    // Most frames handed out by one call of due().
    static constexpr size_t kMaxBatch = 512;

    // rate: frames per second over all messages; 0: as fast as the bus takes.
    TrafficGenerator(std::vector<CanMessageLayout> messages, uint32_t rate, uint64_t start_ms);

    // Appends the frames due by now_ms. A generator that fell behind by more
    // than a second skips the backlog instead of sending it in one burst.
    void due(uint64_t now_ms, std::vector<vbus::Frame>& out);
    // When the next frame is due.
    uint64_t nextDueMs() const;

    // The frame for one message at one count.
    static vbus::Frame frameFor(const CanMessageLayout& message, uint32_t count);

private:
    vbus::Frame next();

    std::vector<CanMessageLayout> messages_;
    std::vector<uint32_t> counts_;
    size_t turn_ = 0;
    uint32_t rate_;
    uint64_t start_ms_;
    uint64_t sent_ = 0;  // frames sent since start_ms_ (or since the last skip)
};

}  // namespace sim
