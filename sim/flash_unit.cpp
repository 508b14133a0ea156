/*
 * Simulates the device's flash. handle sends programming frames to one of two block buffers, and
 * every other command to erase, blank check, CRC or ping; all of them are refused outside flash
 * mode. A block builds up frame by frame in its buffer. finishBlock then ANDs it into the image,
 * unless the configured refusal hits that block's count. The CRC is cached and dropped whenever
 * erase or programming changes the image.
 */
#include "sim/flash_unit.h"

#include <algorithm>

#include "flash/crc16.h"

namespace sim {

FlashUnit::FlashUnit(std::optional<FlashNak> nak) : flash_(kSize, FlashImage::kErased), nak_(nak)
{}

void FlashUnit::enterFlashMode()
{
    active_ = true;
    // Entering flash mode drops half-built blocks and restarts the count that the configured
    // refusal is checked against.
    buffers_ = {};
    blocks_received_ = 0;
}

void FlashUnit::leaveFlashMode()
{
    active_ = false;
    buffers_ = {};
}

std::optional<ProtocolFrame> FlashUnit::handle(const ProtocolFrame& frame)
{
    if (const auto program_frame = DecodeFlashProgramFrame(frame)) {
        if (active_)
            return program(*program_frame);
        // A whole block is one command: refuse it once, at its first frame.
        if (program_frame->sequence == 0)
            return EncodeFlashStatus(kFlashNotInFlashMode, program_frame->buffer);
        return std::nullopt;
    }
    if (!active_)
        return EncodeFlashStatus(kFlashNotInFlashMode);

    // A command value outside these four cases falls out of the switch and also gets the OK
    // status.
    switch (static_cast<FlashCommand>(frame[0])) {
    case FlashCommand::GetCrc: return EncodeFlashCrc(crc());
    case FlashCommand::Erase:
        std::fill(flash_.begin(), flash_.end(), FlashImage::kErased);
        crc_.reset();
        break;
    case FlashCommand::BlankCheck: {
        const auto used =
            std::find_if(flash_.begin(), flash_.end(), [](uint8_t b) { return b != FlashImage::kErased; });
        if (used == flash_.end())
            return EncodeFlashBlankCheck(std::nullopt);
        // The answer carries the offset of the first byte that is not erased.
        return EncodeFlashBlankCheck(static_cast<uint32_t>(used - flash_.begin()));
    }
    case FlashCommand::Ping: break;
    }
    return EncodeFlashStatus(kFlashStatusOk);
}

std::optional<ProtocolFrame> FlashUnit::program(const FlashProgramFrame& frame)
{
    // Buffer B uses slot 1; any other buffer uses slot 0.
    Buffer& buffer = buffers_[frame.buffer == FlashBuffer::B ? 1 : 0];
    if (frame.sequence == 0) {
        // A block starts at a 256-byte boundary.
        if (frame.address % kFlashBlockSize != 0 || frame.address >= kSize)
            return refuse(buffer, kNakBadAddress, frame.buffer);
        // A new first frame discards whatever the buffer held, including an earlier refusal.
        buffer = {};
        buffer.address = frame.address;
        std::copy(frame.bytes.begin(), frame.bytes.end(), buffer.bytes.begin());
        buffer.next_frame = 1;
        return std::nullopt;
    }
    // One refusal per block: the tool stops at the first one anyway.
    if (buffer.refused)
        return std::nullopt;
    if (frame.sequence >= kFlashFramesPerBlock)
        return refuse(buffer, kNakBadFrameNumber, frame.buffer);
    // An idle buffer has next_frame 0, so a continuation frame with no first frame before it is
    // refused as out of sequence.
    if (frame.sequence != buffer.next_frame)
        return refuse(buffer, kNakOutOfSequence, frame.buffer);
    // Frame n (n >= 1) is copied after the first frame's bytes, at kFlashFirstFrameBytes +
    // kFlashFrameBytes * (n - 1).
    std::copy(frame.bytes.begin(), frame.bytes.end(),
              buffer.bytes.begin() + kFlashFirstFrameBytes + kFlashFrameBytes * (frame.sequence - 1));
    ++buffer.next_frame;
    // Only the last frame, sequence kFlashFramesPerBlock - 1, completes the block and gets an
    // answer.
    if (frame.sequence + 1 < kFlashFramesPerBlock)
        return std::nullopt;
    return finishBlock(buffer, frame.buffer);
}

ProtocolFrame FlashUnit::refuse(Buffer& buffer, uint8_t code, FlashBuffer which)
{
    buffer = {};
    buffer.refused = true;
    return EncodeFlashStatus(code, which);
}

std::optional<ProtocolFrame> FlashUnit::finishBlock(Buffer& buffer, FlashBuffer which)
{
    // The copy lets the buffer go idle before the refusal check, so a refused block also frees its
    // buffer.
    const Buffer block = buffer;
    buffer = {};
    ++blocks_received_;
    // The refused block still counts toward blocks_received_, and its bytes are never written.
    if (nak_ && nak_->block == blocks_received_)
        return EncodeFlashStatus(nak_->code, which);
    // Programming can only clear bits: writing over unerased cells keeps their zeros.
    for (uint32_t i = 0; i < kFlashBlockSize; ++i)
        flash_[block.address + i] &= block.bytes[i];
    crc_.reset();
    return EncodeFlashStatus(kFlashStatusOk, which);
}

uint16_t FlashUnit::crc()
{
    // The CRC is computed over the whole image on the first request after a change.
    if (!crc_)
        crc_ = crc16_CalculateCrc(flash_.data(), flash_.size());
    return *crc_;
}

}  // namespace sim
