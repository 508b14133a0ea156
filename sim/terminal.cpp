/*
 * Splits each frame's text at CR or LF, keeping an unfinished line for the next frame.
 */
#include "sim/terminal.h"

namespace sim {

std::vector<std::string> TerminalInput::feed(const ProtocolFrame& frame)
{
    std::vector<std::string> lines;
    for (const char c : TerminalFrameText(frame)) {
        if (c == '\n' || c == '\r') {
            // A CR LF pair yields no empty line.
            if (!line_.empty())
                lines.push_back(std::move(line_));
            line_.clear();
        } else if (line_.size() < kMaxLine) {
            line_.push_back(c);
        }
    }
    return lines;
}

}  // namespace sim
