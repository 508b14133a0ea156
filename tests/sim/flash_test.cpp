/*
 * Unit tests that drive sim::SimDevice directly, without a bus, through its flash programming
 * commands. Each frame goes to receive(), and the frames the device answers with are collected.
 * The fixture builds the device from a DeviceConfig with an optional FlashNak, which SimFlashNak
 * fills in. Most tests first write 0x6B2D to parameter 25 to enable the flash commands. They then
 * send blocks as frame sequences from programBlock and check the first answer byte, which carries
 * the status.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "flash/crc16.h"
#include "frames.h"
#include "sim/sim_device.h"

namespace {

using namespace simtest;
using sim::FlashUnit;
using sim::SimDevice;

class SimFlash : public ::testing::Test {
protected:
    // The default argument lets gtest construct SimFlash directly, while SimFlashNak passes a
    // FlashNak.
    explicit SimFlash(std::optional<sim::FlashNak> nak = std::nullopt) : device_(configWith(nak))
    {
        // block_ holds 0..255, so the byte at offset 1 of any written block is 0x01, as the later
        // checks of flash contents expect.
        std::iota(block_.begin(), block_.end(), 0);
    }

    static sim::DeviceConfig configWith(std::optional<sim::FlashNak> nak)
    {
        sim::DeviceConfig config;
        config.flash_nak = nak;
        return config;
    }

    std::vector<vbus::Frame> send(const vbus::Frame& frame)
    {
        std::vector<vbus::Frame> out;
        device_.receive(frame, 0, out);
        return out;
    }

    // First bytes of the answers to a whole block.
    std::vector<uint8_t> sendBlock(bool buffer_b, uint32_t address, const uint8_t* bytes)
    {
        std::vector<uint8_t> answers;
        // Only the first byte of each answer is kept, so an accepted block normally shows a single
        // status byte.
        for (const vbus::Frame& frame : programBlock(buffer_b, address, bytes))
            for (const vbus::Frame& answer : send(frame))
                answers.push_back(answer.data[0]);
        return answers;
    }

    ProtocolFrame answerTo(uint8_t command_byte)
    {
        const auto out = send(command(command_byte));
        // With no answer, the EXPECT reports it and an all-zero payload is returned so the
        // caller's checks still run.
        EXPECT_EQ(1u, out.size());
        ProtocolFrame payload{};
        if (!out.empty())
            std::copy(std::begin(out[0].data), std::end(out[0].data), payload.begin());
        return payload;
    }

    static ProtocolFrame frameBytesOf(const std::vector<vbus::Frame>& out)
    {
        ProtocolFrame payload{};
        // at(0) throws when there is no answer, which fails the test instead of reading past the
        // vector.
        std::copy(std::begin(out.at(0).data), std::end(out.at(0).data), payload.begin());
        return payload;
    }

    SimDevice device_;
    std::array<uint8_t, 256> block_;
};

TEST_F(SimFlash, RefusesFlashCommandsOutsideFlashMode)
{
    for (const uint8_t command_byte : {0x7F, 0x7E, 0x61, 0x60})
        EXPECT_EQ(0x1F, answerTo(command_byte)[0]) << std::hex << int(command_byte);
    // A block is refused once, at its first frame, with its buffer bit.
    EXPECT_EQ(std::vector<uint8_t>{0x5F}, sendBlock(true, 0x1000, block_.data()));
}

TEST_F(SimFlash, ReportsBlankFlashAndItsCrc)
{
    EXPECT_EQ(std::vector{status(0, 0x6B2D)}, std::vector{frameBytesOf(send(writeRequest(25, 0x6B2D)))});
    EXPECT_EQ(std::vector{valueAnswer(25, 0x6B2D)}, std::vector{frameBytesOf(send(readRequest(25)))});
    EXPECT_EQ((ProtocolFrame{0}), answerTo(0x7F));
    EXPECT_EQ((ProtocolFrame{0, 0x1D, 0xA3}), answerTo(0x7E));
    EXPECT_EQ((ProtocolFrame{0, 1}), answerTo(0x60));

    // Writing 0 to parameter 25 turns flash mode off again.
    send(writeRequest(25, 0));
    EXPECT_FALSE(device_.inFlashMode());
    EXPECT_EQ(0x1F, answerTo(0x7F)[0]);
}

TEST_F(SimFlash, ProgramsBlocksThroughBothBuffers)
{
    send(writeRequest(25, 0x6B2D));
    // The buffer is shown in the status byte: buffer A answers 0x00 and buffer B answers 0x40.
    EXPECT_EQ(std::vector<uint8_t>{0x00}, sendBlock(false, 0x012300, block_.data()));
    EXPECT_EQ(std::vector<uint8_t>{0x40}, sendBlock(true, 0x012400, block_.data()));

    const std::vector<uint8_t>& flash = device_.flash().contents();
    EXPECT_TRUE(std::equal(block_.begin(), block_.end(), flash.begin() + 0x012300));
    EXPECT_TRUE(std::equal(block_.begin(), block_.end(), flash.begin() + 0x012400));
    // The blank check names the first byte that is not 0xFF.
    EXPECT_EQ((ProtocolFrame{0, 0, 0, 0, 0x00, 0x01, 0x23, 0x00}), answerTo(0x60));

    const uint16_t crc = crc16_CalculateCrc(flash.data(), flash.size());
    // This makes sure programming changed the CRC away from the value reported for blank flash.
    EXPECT_NE(0x1DA3, crc);
    EXPECT_EQ((ProtocolFrame{0, uint8_t(crc >> 8), uint8_t(crc)}), answerTo(0x7E));

    // After command 0x61 the blank check answers as it did on blank flash.
    EXPECT_EQ((ProtocolFrame{0}), answerTo(0x61));
    EXPECT_EQ((ProtocolFrame{0, 1}), answerTo(0x60));
}

TEST_F(SimFlash, ProgrammingOnlyClearsBitsLikeRealFlash)
{
    send(writeRequest(25, 0x6B2D));
    std::array<uint8_t, 256> first, second;
    first.fill(0xF0);
    second.fill(0x3C);
    sendBlock(false, 0, first.data());
    sendBlock(true, 0, second.data());
    // Programming only clears bits, so 0xF0 then 0x3C leaves 0xF0 & 0x3C = 0x30.
    EXPECT_EQ(0x30, device_.flash().contents()[0]);
}

TEST_F(SimFlash, RefusesBrokenBlocksWithANegativeAcknowledgement)
{
    send(writeRequest(25, 0x6B2D));
    const auto frames = programBlock(true, 0x2000, block_.data());

    // A following frame without its first frame is out of sequence; the
    // block is refused once, its other frames are dropped.
    EXPECT_EQ(0x40 | FlashUnit::kNakOutOfSequence, send(frames[5]).at(0).data[0]);
    EXPECT_TRUE(send(frames[6]).empty());
    // A skipped frame, too: one refusal for the rest of the block.
    send(frames[0]);
    std::vector<uint8_t> refusals;
    // Starting at n = 2 skips frame 1 right after the first frame.
    for (size_t n = 2; n < frames.size(); ++n)
        for (const vbus::Frame& answer : send(frames[n]))
            refusals.push_back(answer.data[0]);
    EXPECT_EQ(std::vector<uint8_t>{0x40 | FlashUnit::kNakOutOfSequence}, refusals);
    // Frame numbers above 36.
    EXPECT_EQ(FlashUnit::kNakBadFrameNumber, send(command(0x80 + 37)).at(0).data[0]);
    // Addresses that are no block start, or beyond 4 MiB.
    EXPECT_EQ(FlashUnit::kNakBadAddress, send(frameOn(kRx, ProtocolFrame{0x80, 0x01, 0x23, 0x01})).at(0).data[0]);
    EXPECT_EQ(FlashUnit::kNakBadAddress, send(frameOn(kRx, ProtocolFrame{0x80, 0x40, 0x00, 0x00})).at(0).data[0]);

    EXPECT_EQ((ProtocolFrame{0, 1}), answerTo(0x60));  // nothing was written

    // After a refusal a new first frame starts a block that is taken.
    EXPECT_EQ(std::vector<uint8_t>{0x40}, sendBlock(true, 0x2000, block_.data()));
    // block_[1] is 0x01, so the block accepted at 0x2000 puts 0x01 at 0x2001.
    EXPECT_EQ(0x01, device_.flash().contents()[0x2001]);
}

class SimFlashNak : public SimFlash {
protected:
    // With these values the second block sent is refused, with 0x05 combined with the buffer bit
    // 0x40, as the test below shows.
    SimFlashNak() : SimFlash(sim::FlashNak{2, 0x05}) {}
};

TEST_F(SimFlashNak, RefusesTheChosenBlockOnly)
{
    send(writeRequest(25, 0x6B2D));
    EXPECT_EQ(std::vector<uint8_t>{0x00}, sendBlock(false, 0x0000, block_.data()));
    EXPECT_EQ(std::vector<uint8_t>{0x45}, sendBlock(true, 0x0100, block_.data()));
    EXPECT_EQ(std::vector<uint8_t>{0x00}, sendBlock(false, 0x0200, block_.data()));
    const std::vector<uint8_t>& flash = device_.flash().contents();
    EXPECT_EQ(0xFF, flash[0x0101]);  // the refused block was not written
    EXPECT_EQ(0x01, flash[0x0201]);
}

}  // namespace
