#pragma once
// The device's text console: input arrives seven characters per frame and is
// collected into lines.
#include <string>
#include <vector>

#include "param/param_protocol.h"

namespace sim {

class TerminalInput {
public:
    // Longest line kept; the rest of a longer line is dropped.
    static constexpr size_t kMaxLine = 200;

    // Takes the characters of one input frame and returns the lines they complete.
    std::vector<std::string> feed(const ProtocolFrame& frame);
    void clear() { line_.clear(); }

private:
    std::string line_;
};

}  // namespace sim
