#include "sim/traffic.h"

#include <algorithm>
#include <bit>

namespace sim {
namespace {

// Writes the low bits of value into word from bit start on, as the
// little-endian layout of the message numbers its bits.
void putBits(uint64_t& word, unsigned start, unsigned count, uint64_t value)
{
    for (unsigned i = 0; i < count && start + i < 64; ++i) {
        const uint64_t bit = uint64_t{1} << (start + i);
        word = ((value >> i) & 1) ? word | bit : word & ~bit;
    }
}

}  // namespace

TrafficGenerator::TrafficGenerator(std::vector<CanMessageLayout> messages, uint32_t rate, uint64_t start_ms)
    : messages_(std::move(messages)),
      counts_(messages_.size(), 0),
      rate_(rate),
      start_ms_(start_ms)
{}

vbus::Frame TrafficGenerator::frameFor(const CanMessageLayout& message, uint32_t count)
{
    uint64_t word = 0;
    if (message.signals.empty()) {
        word = count;
    }
    // Signal n moves by n + 1 per frame, so that neighbouring signals differ.
    for (size_t n = 0; n < message.signals.size(); ++n) {
        const SignalLayout& signal = message.signals[n];
        const uint64_t step = count * (n + 1);
        uint64_t value = step;
        if (signal.is_float && signal.bit_count == 32)
            value = std::bit_cast<uint32_t>(static_cast<float>(step) / 10.0f);
        else if (signal.is_float && signal.bit_count == 64)
            value = std::bit_cast<uint64_t>(static_cast<double>(step) / 10.0);
        putBits(word, signal.start_bit, signal.bit_count, value);
    }
    vbus::Frame frame;
    frame.id = message.id;
    // A frame carries at most eight bytes, whatever length a layout names.
    frame.len = static_cast<uint8_t>(std::min<unsigned>(message.dlc, sizeof frame.data));
    // A big-endian message carries the same bytes in reverse order.
    for (unsigned i = 0; i < frame.len; ++i) {
        const unsigned position = message.big_endian ? frame.len - 1u - i : i;
        frame.data[position] = static_cast<uint8_t>(word >> (8 * i));
    }
    return frame;
}

vbus::Frame TrafficGenerator::next()
{
    const size_t index = turn_;
    turn_ = (turn_ + 1) % messages_.size();
    return frameFor(messages_[index], counts_[index]++);
}

void TrafficGenerator::due(uint64_t now_ms, std::vector<vbus::Frame>& out)
{
    if (messages_.empty() || now_ms < start_ms_)
        return;
    uint64_t count = kMaxBatch;
    if (rate_ != 0) {
        uint64_t wanted = rate_ * (now_ms - start_ms_) / 1000 + 1;
        if (wanted > sent_ + rate_) {
            start_ms_ = now_ms;
            sent_ = 0;
            wanted = 1;
        }
        count = std::min<uint64_t>(wanted - std::min(wanted, sent_), kMaxBatch);
    }
    for (uint64_t i = 0; i < count; ++i)
        out.push_back(next());
    sent_ += count;
}

uint64_t TrafficGenerator::nextDueMs() const
{
    if (rate_ == 0)
        return start_ms_;
    // The first millisecond at which rate * elapsed / 1000 + 1 exceeds sent_.
    return start_ms_ + (sent_ * 1000 + rate_ - 1) / rate_;
}

}  // namespace sim
