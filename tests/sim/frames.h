/*
 * Builds the CAN frames that the simulator tests feed to the device, and the payloads they expect
 * back. frameOn wraps an eight-byte payload in a vbus frame with an identifier and a length. words
 * packs the command layout shared by parameter and table requests. The request helpers address
 * kRx, while answers are bare payloads to compare with what the device sends on kTx. terminalInput
 * and programBlock split text and 256-byte blocks into ordered frame sequences.
 */
#pragma once
// Frames as the tool sends and expects them, for the simulator tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pcan/virtual_bus.h"
#include "sim/flash_unit.h"

namespace simtest {

constexpr uint16_t kRx = 0x100;  // the device listens here
constexpr uint16_t kTx = 0x101;  // and answers here

// The whole payload is copied whatever len says, so a shorter len only changes the declared length
// and not the bytes stored.
inline vbus::Frame frameOn(uint32_t id, const ProtocolFrame& payload, uint8_t len = 8)
{
    vbus::Frame frame;
    frame.id = id;
    frame.len = len;
    std::copy(payload.begin(), payload.end(), frame.data);
    return frame;
}

// command, sub, 16-bit index and 32-bit value, big-endian
inline ProtocolFrame words(uint8_t command, uint16_t index, uint32_t value, uint8_t sub = 0)
{
    // For example, words(3, 0x0110, 0x12345678) gives {3, 0, 0x01, 0x10, 0x12, 0x34, 0x56, 0x78}.
    return {command,
            sub,
            static_cast<uint8_t>(index >> 8),
            static_cast<uint8_t>(index),
            static_cast<uint8_t>(value >> 24),
            static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

inline vbus::Frame readRequest(uint16_t number)
{
    // Command 4 reads a parameter, and its value field stays zero.
    return frameOn(kRx, words(4, number, 0));
}
inline vbus::Frame writeRequest(uint16_t number, uint32_t value)
{
    // Command 3 writes the value into the parameter.
    return frameOn(kRx, words(3, number, value));
}
inline vbus::Frame tableRequest(uint32_t address, uint16_t length, uint8_t sub = 1)
{
    // The length goes in the index slot and the address in the value slot, so tableRequest(0x5000,
    // 6) gives {1, 1, 0, 6, 0, 0, 0x50, 0}.
    return frameOn(kRx, words(1, length, address, sub));
}
inline vbus::Frame command(uint8_t first_byte)
{
    // Only byte 0 is set, and the remaining seven bytes are value-initialised to zero.
    return frameOn(kRx, ProtocolFrame{first_byte});
}

inline ProtocolFrame valueAnswer(uint16_t number, uint32_t value)
{
    // 0x84 is the read command 4 with the top bit set, which is how the device answers a read.
    return words(0x84, number, value);
}
inline ProtocolFrame status(uint16_t code, uint32_t value = 0)
{
    // The status code sits in the index slot; status(0, 42), for example, confirms a write of 42.
    return words(0xF0, code, value);
}
inline ProtocolFrame greeting(uint16_t tx = kTx, uint16_t rx = kRx)
{
    // 0xA5 fills three bytes, then the transmit and receive identifiers follow, big-endian.
    return {0x89,
            0xA5,
            0xA5,
            0xA5,
            static_cast<uint8_t>(tx >> 8),
            static_cast<uint8_t>(tx),
            static_cast<uint8_t>(rx >> 8),
            static_cast<uint8_t>(rx)};
}

// The frames of one line of terminal input, seven characters each.
inline std::vector<vbus::Frame> terminalInput(const std::string& text)
{
    std::vector<vbus::Frame> frames;
    // Each frame carries command byte 8 and up to seven characters, so "version\n" (eight
    // characters) takes two frames, the second holding only '\n' and zeros.
    for (size_t start = 0; start < text.size(); start += 7) {
        ProtocolFrame payload{8};
        for (size_t i = 0; i < 7 && start + i < text.size(); ++i)
            payload[1 + i] = static_cast<uint8_t>(text[start + i]);
        frames.push_back(frameOn(kRx, payload));
    }
    return frames;
}

// The 37 frames that carry one 256-byte block through buffer A or B.
inline std::vector<vbus::Frame> programBlock(bool buffer_b, uint32_t address, const uint8_t* bytes)
{
    // The sequence number n is added to this base, so buffer A uses 0x80 to 0xA4 and buffer B uses
    // 0xC0 to 0xE4.
    const uint8_t base = buffer_b ? 0xC0 : 0x80;
    std::vector<vbus::Frame> frames;
    // The first frame holds the 24-bit address, big-endian, and the first four data bytes.
    frames.push_back(
        frameOn(kRx, ProtocolFrame{base, static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
                                   static_cast<uint8_t>(address), bytes[0], bytes[1], bytes[2], bytes[3]}));
    // Thirty-six frames of seven bytes follow, since 4 + 36 * 7 = 256.
    for (int n = 1; n <= 36; ++n) {
        ProtocolFrame payload{static_cast<uint8_t>(base + n)};
        // Frame n copies bytes 4 + 7(n-1) through 10 + 7(n-1), so frame 36 takes bytes 249 to 255;
        // bytes must point at 256 readable bytes.
        std::copy(bytes + 4 + 7 * (n - 1), bytes + 11 + 7 * (n - 1), payload.begin() + 1);
        frames.push_back(frameOn(kRx, payload));
    }
    return frames;
}

}  // namespace simtest
