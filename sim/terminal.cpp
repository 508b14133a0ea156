#include "sim/terminal.h"

#include <algorithm>

namespace sim {
namespace {

constexpr uint8_t kTerminalText = 0x88;

}  // namespace

std::vector<std::string> TerminalInput::feed(const Payload& frame)
{
    std::vector<std::string> lines;
    for (size_t i = 1; i < frame.size() && frame[i] != 0; ++i) {
        const char c = static_cast<char>(frame[i]);
        if (c == '\n' || c == '\r') {
            if (!line_.empty())
                lines.push_back(std::move(line_));
            line_.clear();
        } else if (line_.size() < kMaxLine) {
            line_.push_back(c);
        }
    }
    return lines;
}

std::vector<Payload> terminalTextFrames(std::string_view text)
{
    std::vector<Payload> frames;
    for (size_t start = 0; start < text.size(); start += 7) {
        Payload frame{};
        frame[0] = kTerminalText;
        const std::string_view part = text.substr(start, 7);
        std::copy(part.begin(), part.end(), frame.begin() + 1);
        frames.push_back(frame);
    }
    return frames;
}

Payload terminalClearFrame()
{
    return Payload{kTerminalText, 0x1B, '[', '2', 'J', 0, 0, 0};
}

}  // namespace sim
