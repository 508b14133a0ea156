/*
 * Converts frames between vbus::Frame and the cansend and candump text forms. parseFrame does the
 * parsing for both public parsers, which differ only in whether an 8-digit identifier with the
 * error flag is accepted. identifierText, isRemoteRequest and dataText build the pieces that
 * formatFrameText and formatFrameLine join in their two layouts. The number of identifier digits
 * decides between standard and extended, not the value.
 */
#include "tools/frame_text.h"

#include <cctype>
#include <cstdio>

namespace tools {
namespace {

constexpr uint32_t kErrorIdMask = 0x1FFFFFFF;  // the error class bits of an error frame's identifier

// Accepts only a non-empty run of hex digits in either case, so "1aF" gives 0x1AF. The value is
// built as the digits are read, so it is already partly set when a bad digit returns false.
bool parseHex(const std::string& text, uint32_t& value)
{
    value = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 16 + static_cast<uint32_t>(
                                 std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return !text.empty();
}

}  // namespace

namespace {

std::optional<vbus::Frame> parseFrame(const std::string& text, bool error_frames)
{
    const size_t hash = text.find('#');
    if (hash == std::string::npos)
        return std::nullopt;
    const std::string id_text = text.substr(0, hash);
    std::string data_text = text.substr(hash + 1);
    vbus::Frame frame;
    uint32_t id = 0;
    if (!parseHex(id_text, id))
        return std::nullopt;
    // The digit count chooses the kind: "101" is standard, while "00000101" is extended with the
    // same number. An 8-digit value above 1FFFFFFF reaches the error branch, which takes it only
    // when all bits outside the error class bits equal the error flag.
    if (id_text.size() == 3 && id <= 0x7FF)
        frame.id = id;
    else if (id_text.size() == 8 && id <= 0x1FFFFFFF)
        frame.id = id | vbus::kExtendedFlag;
    else if (error_frames && id_text.size() == 8 && (id & ~kErrorIdMask) == vbus::kErrorFlag)
        frame.id = id;
    else
        return std::nullopt;
    // For an error frame, "R" is not a remote request. It falls through to the data parse, where
    // its odd length rejects it.
    if (data_text == "R" && !(frame.id & vbus::kErrorFlag)) {
        frame.id |= vbus::kRemoteFlag;
        return frame;
    }
    // Dots are removed before the length check, so "84.00.02" counts as three bytes. After that,
    // at most 16 digits in pairs give 0 to 8 bytes.
    std::erase(data_text, '.');
    if (data_text.size() % 2 != 0 || data_text.size() > 16)
        return std::nullopt;
    for (size_t i = 0; i < data_text.size(); i += 2) {
        uint32_t byte = 0;
        if (!parseHex(data_text.substr(i, 2), byte))
            return std::nullopt;
        frame.data[frame.len++] = static_cast<uint8_t>(byte);
    }
    return frame;
}

}  // namespace

std::optional<vbus::Frame> parseFrameText(const std::string& text)
{
    return parseFrame(text, false);
}

std::optional<vbus::Frame> parseLogFrameText(const std::string& text)
{
    return parseFrame(text, true);
}

namespace {

// 3 hex digits for a standard identifier, 8 for an extended one or an error frame.
std::string identifierText(const vbus::Frame& frame)
{
    char text[16];
    if (frame.id & vbus::kErrorFlag)
        std::snprintf(text, sizeof(text), "%08X", frame.id & (kErrorIdMask | vbus::kErrorFlag));
    else if (frame.id & vbus::kExtendedFlag)
        std::snprintf(text, sizeof(text), "%08X", frame.id & 0x1FFFFFFF);
    else
        std::snprintf(text, sizeof(text), "%03X", frame.id & 0x7FF);
    return text;
}

bool isRemoteRequest(const vbus::Frame& frame)
{
    return (frame.id & vbus::kRemoteFlag) && !(frame.id & vbus::kErrorFlag);
}

// The data bytes as hex pairs, each after separator.
std::string dataText(const vbus::Frame& frame, const char* separator)
{
    std::string data;
    char text[4];
    for (uint8_t i = 0; i < frame.len && i < 8; ++i) {
        std::snprintf(text, sizeof(text), "%02X", frame.data[i]);
        data += separator;
        data += text;
    }
    return data;
}

}  // namespace

std::string formatFrameText(const vbus::Frame& frame)
{
    return identifierText(frame) + "#" + (isRemoteRequest(frame) ? "R" : dataText(frame, ""));
}

std::string formatFrameLine(const vbus::Frame& frame)
{
    const std::string line = identifierText(frame) + " [" + std::to_string(frame.len) + "]";
    return line + (isRemoteRequest(frame) ? " remote request" : dataText(frame, " "));
}

}  // namespace tools
