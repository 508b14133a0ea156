#pragma once
// The device's text console: input arrives seven characters per frame and is
// collected into lines; output leaves as text frames (first byte 0x88).
#include <string>
#include <string_view>
#include <vector>

#include "sim/flash_unit.h"

namespace sim {

class TerminalInput {
public:
    // Longest line kept; the rest of a longer line is dropped.
    static constexpr size_t kMaxLine = 200;

    // Takes the characters of one input frame (bytes 1..7, up to the first
    // zero byte) and returns the lines they complete.
    std::vector<std::string> feed(const Payload& frame);
    void clear() { line_.clear(); }

private:
    std::string line_;
};

// Output text in frames of seven characters, the last one zero-padded.
std::vector<Payload> terminalTextFrames(std::string_view text);
// The frame that clears the tool's terminal window (escape, "[2J" from byte 1).
Payload terminalClearFrame();

}  // namespace sim
