#pragma once
// The flash protocol as bytes: the tool's commands, the 37 frames that carry
// one 256-byte block through buffer A or B, and the device's answers. The
// frames share the parameter protocol's identifiers; bit 7 of an answer's
// first byte is clear. Nothing here touches a bus.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "param/param_protocol.h"

// Commands without data.
enum class FlashCommand : std::uint8_t {
    BlankCheck = 0x60,
    Erase = 0x61,
    GetCrc = 0x7E,
    Ping = 0x7F,
};

// The two block buffers of the device: bit 6 of a program frame and of its acknowledgement.
enum class FlashBuffer : std::uint8_t { A = 0x00, B = 0x40 };

constexpr std::uint8_t kFlashProgramFlag = 0x80;   // bit 7: a program frame
constexpr std::uint8_t kFlashBufferBit = 0x40;     // bit 6: buffer B
constexpr std::uint8_t kFlashSequenceMask = 0x3F;  // bits 0..5: the frame's number in its block
constexpr std::uint8_t kFlashStatusMask = 0x1F;    // bits 0..4 of an answer
constexpr std::uint8_t kFlashStatusOk = 0x00;
constexpr std::uint8_t kFlashNotInFlashMode = 0x1F;  // any other non-zero status is a refusal with that code

constexpr std::uint32_t kFlashBlockSize = 256;
constexpr std::uint8_t kFlashFramesPerBlock = 37;  // 4 bytes in the first frame, 7 in each of the 36 others
constexpr std::uint32_t kFlashFirstFrameBytes = 4;
constexpr std::uint32_t kFlashFrameBytes = 7;

using FlashBlockFrames = std::array<ProtocolFrame, kFlashFramesPerBlock>;

ProtocolFrame EncodeFlashCommand(FlashCommand command);
// The frames of the block at address (a multiple of 256 below 16 MiB):
// first frame address bits 23..0 and block bytes 0..3, then frames 1..36
// with seven bytes each.
FlashBlockFrames EncodeFlashBlock(FlashBuffer buffer, std::uint32_t address, std::span<const std::uint8_t, 256> block);

// One program frame as the device reads it.
struct FlashProgramFrame {
    FlashBuffer buffer = FlashBuffer::A;
    std::uint8_t sequence = 0;            // 0: the first frame of a block
    std::uint32_t address = 0;            // first frame only: address bits 23..0
    std::span<const std::uint8_t> bytes;  // the block bytes it carries (4 or 7)
};
// Nothing when bit 7 of the first byte is clear.
std::optional<FlashProgramFrame> DecodeFlashProgramFrame(const ProtocolFrame& frame);
// True for the first bytes of flash requests: the four commands and program frames.
bool IsFlashRequest(std::uint8_t first_byte);

// An answer. The data fields are read whatever the operation; which one
// counts follows from the operation that waits.
struct FlashAnswer {
    std::uint8_t status = 0;              // kFlashStatusOk, kFlashNotInFlashMode or a refusal code
    FlashBuffer buffer = FlashBuffer::A;  // the buffer a programming answer acknowledges
    std::uint16_t crc = 0;                // get CRC: bytes 1..2
    bool blank = false;                   // blank check: byte 1 is 1
    std::uint32_t address = 0;            // blank check: bytes 4..7, the first address not blank
    bool operator==(const FlashAnswer&) const = default;
};
// Nothing when the frame is empty or bit 7 of its first byte is set: no
// flash answer. Bytes a short frame lacks read as 0.
std::optional<FlashAnswer> DecodeFlashAnswer(std::span<const std::uint8_t> data);

// The device's answers: a bare status (with the buffer of a program block),
// the CRC of the flash, and the result of a blank check (nothing: blank).
ProtocolFrame EncodeFlashStatus(std::uint8_t status, FlashBuffer buffer = FlashBuffer::A);
ProtocolFrame EncodeFlashCrc(std::uint16_t crc);
ProtocolFrame EncodeFlashBlankCheck(std::optional<std::uint32_t> first_used_address);
