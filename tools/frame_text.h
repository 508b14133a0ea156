#pragma once
// Frames as text, as the net configuration tool reads and prints them.
#include <optional>
#include <string>

#include "platform/pcan/virtual_bus.h"

namespace tools {

// "ID#DATA" as cansend takes it: ID is 3 hex digits (standard) or 8 hex digits
// (extended, at most 1FFFFFFF); DATA is 0..8 bytes as hex pairs, optionally
// separated by '.'; "ID#R" is a remote request. Nothing for anything else.
std::optional<vbus::Frame> parseFrameText(const std::string& text);

// As parseFrameText, and also an error frame as candump logs it: 8 digits
// with the error flag 20000000 set (a status event of the bus).
std::optional<vbus::Frame> parseLogFrameText(const std::string& text);

// The frame as candump logs it: "ID#DATA" with the identifier as parseFrameText
// takes it (an error frame in 8 digits with its error flag), the data as hex
// pairs without separators, "ID#R" for a remote request.
std::string formatFrameText(const vbus::Frame& frame);

// "ID [LEN] B0 B1 ..." in hexadecimal: 3 digits for a standard identifier,
// 8 for an extended one, and the raw 8 digits with the error flag for a
// status event; a remote request prints "remote request" instead of data.
std::string formatFrameLine(const vbus::Frame& frame);

}  // namespace tools
