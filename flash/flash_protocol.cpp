/*
 * Converts flash commands, 256-byte program blocks and device answers to and from eight-byte
 * protocol frames, with an encoder and a decoder for each direction. Bit 7 of byte 0 marks a
 * program frame, which no answer has. Bit 6 selects buffer B in program frames and in status
 * answers alike.
 */
#include "flash/flash_protocol.h"

#include <algorithm>

#include "param/big_endian.h"

ProtocolFrame EncodeFlashCommand(FlashCommand command)
{
    return ProtocolFrame{static_cast<std::uint8_t>(command)};
}

FlashBlockFrames EncodeFlashBlock(FlashBuffer buffer, std::uint32_t address, std::span<const std::uint8_t, 256> block)
{
    // Example: buffer B gives base 0xC0, so frame 36 starts with 0xE4; the sequence 36 fits the
    // six-bit mask.
    const auto base = static_cast<std::uint8_t>(kFlashProgramFlag | static_cast<std::uint8_t>(buffer));
    FlashBlockFrames frames{};
    frames[0][0] = base;
    PutBigEndian(&frames[0][1], address, 3);
    std::copy_n(block.begin(), kFlashFirstFrameBytes, frames[0].begin() + 4);
    // Frame n carries block bytes 4+7(n-1) to 10+7(n-1): frame 1 holds bytes 4..10 and frame 36
    // holds bytes 249..255, so 4 + 36*7 covers all 256.
    for (std::uint8_t n = 1; n < kFlashFramesPerBlock; ++n) {
        frames[n][0] = static_cast<std::uint8_t>(base + n);
        std::copy_n(block.begin() + kFlashFirstFrameBytes + kFlashFrameBytes * (n - 1), kFlashFrameBytes,
                    frames[n].begin() + 1);
    }
    return frames;
}

std::optional<FlashProgramFrame> DecodeFlashProgramFrame(const ProtocolFrame& frame)
{
    if (!(frame[0] & kFlashProgramFlag))
        return std::nullopt;
    FlashProgramFrame program;
    program.buffer = static_cast<FlashBuffer>(frame[0] & kFlashBufferBit);
    program.sequence = frame[0] & kFlashSequenceMask;
    if (program.sequence == 0) {
        program.address = GetBigEndian(&frame[1], 3);
        // The bytes view points into the caller's frame, which must outlive the result.
        program.bytes = std::span(frame).subspan(4);
    } else {
        program.bytes = std::span(frame).subspan(1);
    }
    return program;
}

bool IsFlashRequest(std::uint8_t first_byte)
{
    // Values outside the enum match no case and fall through to the program-flag test: 0x61 is a
    // request, 0x85 a program frame, 0x20 neither.
    switch (static_cast<FlashCommand>(first_byte)) {
    case FlashCommand::BlankCheck:
    case FlashCommand::Erase:
    case FlashCommand::GetCrc:
    case FlashCommand::Ping: return true;
    }
    return (first_byte & kFlashProgramFlag) != 0;
}

std::optional<FlashAnswer> DecodeFlashAnswer(std::span<const std::uint8_t> data)
{
    if (data.empty() || (data[0] & kFlashProgramFlag))
        return std::nullopt;
    ProtocolFrame frame{};
    std::copy_n(data.begin(), std::min(data.size(), frame.size()), frame.begin());
    FlashAnswer answer;
    answer.status = frame[0] & kFlashStatusMask;
    answer.buffer = static_cast<FlashBuffer>(frame[0] & kFlashBufferBit);
    answer.crc = static_cast<std::uint16_t>(GetBigEndian(&frame[1], 2));
    answer.blank = frame[1] == 1;
    answer.address = GetBigEndian(&frame[4], 4);
    return answer;
}

ProtocolFrame EncodeFlashStatus(std::uint8_t status, FlashBuffer buffer)
{
    return ProtocolFrame{static_cast<std::uint8_t>((status & kFlashStatusMask) | static_cast<std::uint8_t>(buffer))};
}

ProtocolFrame EncodeFlashCrc(std::uint16_t crc)
{
    ProtocolFrame frame = EncodeFlashStatus(kFlashStatusOk);
    PutBigEndian(&frame[1], crc, 2);
    return frame;
}

ProtocolFrame EncodeFlashBlankCheck(std::optional<std::uint32_t> first_used_address)
{
    ProtocolFrame frame = EncodeFlashStatus(kFlashStatusOk);
    // Byte 1 stays 0 when an address is given; only a blank result sets it to 1, which
    // DecodeFlashAnswer reads as blank.
    if (first_used_address)
        PutBigEndian(&frame[4], *first_used_address, 4);
    else
        frame[1] = 1;
    return frame;
}
