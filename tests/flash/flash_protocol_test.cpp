/*
 * Checks the byte layout of flash frames in both directions: the commands and program frames the
 * host sends, and the status, CRC and blank-check answers the device returns. Each encoder is
 * compared with literal frames. Each decoder returns an empty result for a frame that is not its
 * own. One whole 256-byte block is encoded with EncodeFlashBlock and read back frame by frame with
 * DecodeFlashProgramFrame, so both sides must agree on sequence, address and byte order.
 */
#include "flash/flash_protocol.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(FlashProtocol, CommandBytes)
{
    const struct {
        FlashCommand command;
        ProtocolFrame bytes;
    } cases[] = {
        {FlashCommand::Ping, {0x7F, 0, 0, 0, 0, 0, 0, 0}},
        {FlashCommand::GetCrc, {0x7E, 0, 0, 0, 0, 0, 0, 0}},
        {FlashCommand::Erase, {0x61, 0, 0, 0, 0, 0, 0, 0}},
        {FlashCommand::BlankCheck, {0x60, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeFlashCommand(c.command), c.bytes);
        EXPECT_TRUE(IsFlashRequest(c.bytes[0]));
    }
    // Small values and neighbours of the command codes, such as 0x5F, 0x62 and 0x7D, must not
    // count as flash requests.
    for (const uint8_t first : {0x00, 0x01, 0x04, 0x08, 0x5F, 0x62, 0x7D})
        EXPECT_FALSE(IsFlashRequest(first)) << int(first);
}

// The block at 0x012300 whose bytes count up from 0: buffer A frames 0x80 to
// 0xA4, buffer B frames 0xC0 to 0xE4, every byte of the block once, in order.
TEST(FlashProtocol, BlockFramesCarryAddressSequenceAndBytes)
{
    std::array<uint8_t, 256> block;
    std::iota(block.begin(), block.end(), 0);
    // Frame 0 holds 0x80 (sequence 0), the 24-bit address big-endian (01 23 00) and the first four
    // data bytes. Each later frame adds 1 to the first byte and carries seven bytes, so 4 + 36 × 7
    // = 256 and the last frame starts 0x80 + 36 = 0xA4.
    const FlashBlockFrames a = EncodeFlashBlock(FlashBuffer::A, 0x012300, block);
    EXPECT_EQ(a[0], (ProtocolFrame{0x80, 0x01, 0x23, 0x00, 0x00, 0x01, 0x02, 0x03}));
    EXPECT_EQ(a[1], (ProtocolFrame{0x81, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}));
    EXPECT_EQ(a[2], (ProtocolFrame{0x82, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11}));
    EXPECT_EQ(a[36], (ProtocolFrame{0xA4, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}));

    // Buffer B moves the first byte from 0x80 to 0xC0, and 0x3FFF00 is the last 256-byte block
    // below 0x400000.
    const FlashBlockFrames b = EncodeFlashBlock(FlashBuffer::B, 0x3FFF00, block);
    EXPECT_EQ(b[0], (ProtocolFrame{0xC0, 0x3F, 0xFF, 0x00, 0x00, 0x01, 0x02, 0x03}));
    EXPECT_EQ(b[36], (ProtocolFrame{0xE4, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}));

    // The device side reads back what was sent.
    std::vector<uint8_t> received;
    // Each decoded frame gives back its buffer, its sequence number and its data bytes, and the
    // address is checked in frame 0 only. Joined in order, the data must equal the block.
    for (uint8_t n = 0; n < kFlashFramesPerBlock; ++n) {
        const auto frame = DecodeFlashProgramFrame(b[n]);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->buffer, FlashBuffer::B);
        EXPECT_EQ(frame->sequence, n);
        if (n == 0) {
            EXPECT_EQ(frame->address, 0x3FFF00u);
        }
        received.insert(received.end(), frame->bytes.begin(), frame->bytes.end());
    }
    EXPECT_EQ(received, std::vector<uint8_t>(block.begin(), block.end()));
    // A ping frame is not read as a program frame.
    EXPECT_FALSE(DecodeFlashProgramFrame(EncodeFlashCommand(FlashCommand::Ping)));
}

// Byte 0 of an answer holds the status, and 0x40 in it picks buffer B, so 0x45 is refusal 5 of
// buffer B. Bytes 1–2 hold the CRC big-endian, and bytes 4–7 hold the first address that is not
// blank. A byte 1 of 1 marks the device blank, and that answer also decodes as CRC 0x0100, because
// every field is read from every answer.
TEST(FlashProtocol, AnswerBytes)
{
    const struct {
        const char* what;
        ProtocolFrame bytes;
        FlashAnswer answer;
    } cases[] = {
        {"positive, buffer A", {0x00, 0, 0, 0, 0, 0, 0, 0}, {kFlashStatusOk, FlashBuffer::A, 0, false, 0}},
        {"positive, buffer B", {0x40, 0, 0, 0, 0, 0, 0, 0}, {kFlashStatusOk, FlashBuffer::B, 0, false, 0}},
        {"not in flash mode", {0x1F, 0, 0, 0, 0, 0, 0, 0}, {kFlashNotInFlashMode, FlashBuffer::A, 0, false, 0}},
        {"refusal 5 of buffer B", {0x45, 0, 0, 0, 0, 0, 0, 0}, {0x05, FlashBuffer::B, 0, false, 0}},
        {"CRC 0x1DA3", {0x00, 0x1D, 0xA3, 0, 0, 0, 0, 0}, {kFlashStatusOk, FlashBuffer::A, 0x1DA3, false, 0}},
        {"blank", {0x00, 0x01, 0, 0, 0, 0, 0, 0}, {kFlashStatusOk, FlashBuffer::A, 0x0100, true, 0}},
        {"not blank at 0x012345",
         {0x00, 0, 0, 0, 0x00, 0x01, 0x23, 0x45},
         {kFlashStatusOk, FlashBuffer::A, 0, false, 0x012345}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeFlashAnswer(c.bytes), c.answer) << c.what;
    // Bit 7 set: a parameter answer, never a flash answer; an empty frame
    // carries no status and must not read as a positive answer.
    EXPECT_FALSE(DecodeFlashAnswer(ProtocolFrame{0x80}));
    EXPECT_FALSE(DecodeFlashAnswer(ProtocolFrame{0x9F}));
    EXPECT_FALSE(DecodeFlashAnswer(std::span<const uint8_t>()));
    // A short frame: the bytes it lacks read as 0.
    const uint8_t crc_high_only[] = {0x00, 0x1D};
    EXPECT_EQ(DecodeFlashAnswer(crc_high_only), (FlashAnswer{kFlashStatusOk, FlashBuffer::A, 0x1D00, false, 0}));

    // The buffer defaults to A. EncodeFlashBlankCheck with no address gives the blank marker; with
    // an address it fills bytes 4–7 instead.
    EXPECT_EQ(EncodeFlashStatus(kFlashStatusOk, FlashBuffer::B), (ProtocolFrame{0x40}));
    EXPECT_EQ(EncodeFlashStatus(kFlashNotInFlashMode), (ProtocolFrame{0x1F}));
    EXPECT_EQ(EncodeFlashStatus(0x05, FlashBuffer::B), (ProtocolFrame{0x45}));
    EXPECT_EQ(EncodeFlashCrc(0x1DA3), (ProtocolFrame{0x00, 0x1D, 0xA3}));
    EXPECT_EQ(EncodeFlashBlankCheck(std::nullopt), (ProtocolFrame{0x00, 0x01}));
    EXPECT_EQ(EncodeFlashBlankCheck(0x012345), (ProtocolFrame{0x00, 0, 0, 0, 0x00, 0x01, 0x23, 0x45}));
}

}  // namespace
