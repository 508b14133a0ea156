/*
 * Simulates a CAN adapter with all its state in FakeBus, while FakeCan forwards each CTarvoCan
 * call to that bus. Write records the frame and the current virtual time. Unless write_result is
 * set, it also appends the script steps for the parameter number held in data bytes 2 and 3 to the
 * inbox. Read hands out the inbox first, then the flood frame, then kNothingNew. The DumpClock
 * from FakeClock reads and advances the same counter that GetSystemTime reports, so write_times
 * show the virtual delays. FakeCan holds the bus by reference, so the bus must outlive it.
 */
#pragma once
// A scripted CTarvoCan for the flow without a bus: each request for a
// parameter number queues the scripted read results and frames; everything
// written and registered is recorded. Time is virtual: sleeping advances it.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "valuedump/dump_clock.h"
#include "valuedump/tarvo_can.h"

struct FakeClock {
    uint32_t now = 100000;
    DumpClock Clock()
    {
        // Both lambdas capture this, so the FakeClock, and with it the FakeBus, must stay in place
        // while the DumpClock is in use.
        return DumpClock{[this] { return now; }, [this](uint32_t ms) { now += ms; }};
    }
};

struct ReadStep {
    uint32_t result;
    CanFrame frame;
};

struct FakeBus {
    FakeClock clock;
    uint32_t open_result = 0;
    // Only the first RegisterFilter call returns this value; every later call returns 0.
    uint32_t first_filter_result = 0;
    uint32_t write_result = 0;
    std::map<uint16_t, std::vector<ReadStep>> script;  // by requested parameter number
    std::deque<ReadStep> inbox;
    // Read returns this frame with result 0 as often as it is called.
    std::optional<CanFrame> flood;  // read without end once the inbox is empty
    std::vector<CanFrame> written;
    std::vector<uint32_t> write_times;
    std::vector<std::pair<uint32_t, uint32_t>> filters;
    // Incremented by each FakeCan constructor.
    int created = 0;
    bool closed = false;

    static uint16_t NumberOf(const CanFrame& request)
    {
        // The number is big-endian in bytes 2 and 3: data {0x04, 0, 0x12, 0x34} gives 0x1234.
        return static_cast<uint16_t>(request.data[2] << 8 | request.data[3]);
    }
    // Numbers of the requests in order, repeats included.
    std::vector<uint16_t> RequestedNumbers() const
    {
        std::vector<uint16_t> numbers;
        for (const CanFrame& frame : written) {
            numbers.push_back(NumberOf(frame));
        }
        return numbers;
    }
};

// length is the number of bytes given. At most 8 are copied into data.
inline CanFrame Frame(uint16_t id, std::vector<uint8_t> bytes)
{
    CanFrame frame;
    frame.identifier = id;
    frame.length = static_cast<uint8_t>(bytes.size());
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
        frame.data[i] = bytes[i];
    }
    return frame;
}

class FakeCan : public CTarvoCan {
public:
    explicit FakeCan(FakeBus& bus) : m_bus(bus) { ++bus.created; }

    void Init() override {}
    bool IsOpen() override { return true; }
    const char* GetErrorText() override { return "fake net missing"; }
    uint32_t GetSystemTime(uint32_t* millis) override
    {
        *millis = m_bus.clock.now;
        return 0;
    }
    uint32_t Open(const char*, int) override { return m_bus.open_result; }
    uint32_t Close() override
    {
        m_bus.closed = true;
        return 0;
    }
    // Always fails with kTransmitFailed and leaves the event argument untouched.
    uint32_t CreateReceiveEvent(int*) override { return kTransmitFailed; }
    uint32_t SetTickInterval(uint32_t) override { return 0; }
    uint32_t Reserved1(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
    uint32_t RegisterFilter(uint32_t first_id, uint32_t last_id) override
    {
        m_bus.filters.emplace_back(first_id, last_id);
        return m_bus.filters.size() == 1 ? m_bus.first_filter_result : 0;
    }
    uint32_t Reserved2(uint32_t, uint32_t) override { return 0; }
    uint32_t Write(const CanFrame* frame) override
    {
        m_bus.written.push_back(*frame);
        m_bus.write_times.push_back(m_bus.clock.now);
        // A failing write is still recorded with its time, but it queues no replies.
        if (m_bus.write_result != 0) {
            return m_bus.write_result;
        }
        const auto steps = m_bus.script.find(FakeBus::NumberOf(*frame));
        if (steps != m_bus.script.end()) {
            // The steps are copied, not consumed, so each repeat of the same request queues them
            // again.
            m_bus.inbox.insert(m_bus.inbox.end(), steps->second.begin(), steps->second.end());
        }
        return 0;
    }
    uint32_t Read(CanFrame* frame) override
    {
        if (m_bus.inbox.empty()) {
            if (m_bus.flood) {
                *frame = *m_bus.flood;
                return 0;
            }
            return kNothingNew;
        }
        const ReadStep step = m_bus.inbox.front();
        m_bus.inbox.pop_front();
        *frame = step.frame;
        // The step's own result is returned with its frame, so a script can deliver read errors as
        // well as data.
        return step.result;
    }

private:
    FakeBus& m_bus;
};
