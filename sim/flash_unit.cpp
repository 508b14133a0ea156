#include "sim/flash_unit.h"

#include <algorithm>

#include "flash/crc16.h"

namespace sim {
namespace {

constexpr uint8_t kPing = 0x7F;
constexpr uint8_t kGetCrc = 0x7E;
constexpr uint8_t kErase = 0x61;
constexpr uint8_t kBlankCheck = 0x60;
constexpr uint8_t kProgramFlag = 0x80;
constexpr uint8_t kBufferBit = 0x40;
constexpr uint8_t kFrameNumberMask = 0x3F;

Payload answer(uint8_t first_byte)
{
    Payload payload{};
    payload[0] = first_byte;
    return payload;
}

}  // namespace

FlashUnit::FlashUnit(std::optional<FlashNak> nak) : flash_(kSize, 0xFF), nak_(nak)
{}

void FlashUnit::enterFlashMode()
{
    active_ = true;
    buffers_ = {};
    blocks_received_ = 0;
}

void FlashUnit::leaveFlashMode()
{
    active_ = false;
    buffers_ = {};
}

bool FlashUnit::isFlashCommand(uint8_t command)
{
    return command == kPing || command == kGetCrc || command == kErase || command == kBlankCheck ||
           (command & kProgramFlag);
}

std::optional<Payload> FlashUnit::handle(const Payload& frame)
{
    const uint8_t command = frame[0];
    if (command & kProgramFlag) {
        if (active_)
            return program(command, frame);
        // A whole block is one command: refuse it once, at its first frame.
        if ((command & kFrameNumberMask) == 0)
            return answer(kNotInFlashMode | (command & kBufferBit));
        return std::nullopt;
    }
    if (!active_)
        return answer(kNotInFlashMode);

    Payload reply = answer(0);
    switch (command) {
    case kGetCrc: {
        const uint16_t value = crc();
        reply[1] = static_cast<uint8_t>(value >> 8);
        reply[2] = static_cast<uint8_t>(value);
        break;
    }
    case kErase:
        std::fill(flash_.begin(), flash_.end(), 0xFF);
        crc_.reset();
        break;
    case kBlankCheck: {
        const auto used = std::find_if(flash_.begin(), flash_.end(), [](uint8_t b) { return b != 0xFF; });
        if (used == flash_.end()) {
            reply[1] = 1;
        } else {
            const auto address = static_cast<uint32_t>(used - flash_.begin());
            for (int i = 0; i < 4; ++i)
                reply[4 + i] = static_cast<uint8_t>(address >> (24 - 8 * i));
        }
        break;
    }
    default:  // ping
        break;
    }
    return reply;
}

std::optional<Payload> FlashUnit::program(uint8_t command, const Payload& frame)
{
    const uint8_t buffer_bit = command & kBufferBit;
    Buffer& buffer = buffers_[buffer_bit ? 1 : 0];
    const uint8_t number = command & kFrameNumberMask;
    if (number == 0) {
        // Bytes 1..3 are address bits 23..0; a block starts at a 256-byte boundary.
        const uint32_t address = (uint32_t{frame[1]} << 16) | (uint32_t{frame[2]} << 8) | frame[3];
        if (frame[3] != 0 || address >= kSize)
            return refuse(buffer, kNakBadAddress | buffer_bit);
        buffer = {};
        buffer.address = address;
        std::copy(frame.begin() + 4, frame.end(), buffer.bytes.begin());
        buffer.next_frame = 1;
        return std::nullopt;
    }
    // One refusal per block: the tool stops at the first one anyway.
    if (buffer.refused)
        return std::nullopt;
    if (number >= kFramesPerBlock)
        return refuse(buffer, kNakBadFrameNumber | buffer_bit);
    if (number != buffer.next_frame)
        return refuse(buffer, kNakOutOfSequence | buffer_bit);
    std::copy(frame.begin() + 1, frame.end(), buffer.bytes.begin() + 4 + 7 * (number - 1));
    ++buffer.next_frame;
    if (number + 1 < kFramesPerBlock)
        return std::nullopt;
    return finishBlock(buffer, buffer_bit);
}

Payload FlashUnit::refuse(Buffer& buffer, uint8_t answer_byte)
{
    buffer = {};
    buffer.refused = true;
    return answer(answer_byte);
}

std::optional<Payload> FlashUnit::finishBlock(Buffer& buffer, uint8_t buffer_bit)
{
    const Buffer block = buffer;
    buffer = {};
    ++blocks_received_;
    if (nak_ && nak_->block == blocks_received_)
        return answer(static_cast<uint8_t>((nak_->code & 0x1F) | buffer_bit));
    // Programming can only clear bits: writing over unerased cells keeps their zeros.
    for (uint32_t i = 0; i < kBlockSize; ++i)
        flash_[block.address + i] &= block.bytes[i];
    crc_.reset();
    return answer(buffer_bit);
}

uint16_t FlashUnit::crc()
{
    if (!crc_)
        crc_ = crc16_CalculateCrc(flash_.data(), flash_.size());
    return *crc_;
}

}  // namespace sim
