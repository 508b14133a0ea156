#pragma once
// The device's 4 MiB flash and its command protocol: ping, erase, blank
// check, CRC-16, and programming 256-byte blocks that arrive in 37 frames
// through two buffers, A and B, so that one block can be written while the
// next one arrives.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/device_config.h"

namespace sim {

using Payload = std::array<uint8_t, 8>;

class FlashUnit {
public:
    static constexpr uint32_t kSize = 0x400000;
    static constexpr uint32_t kBlockSize = 256;
    static constexpr uint8_t kFramesPerBlock = 37;

    // Answer status codes (bits 0..4 of the answer's first byte).
    static constexpr uint8_t kNotInFlashMode = 0x1F;
    static constexpr uint8_t kNakBadFrameNumber = 0x02;
    static constexpr uint8_t kNakOutOfSequence = 0x03;
    static constexpr uint8_t kNakBadAddress = 0x04;

    explicit FlashUnit(std::optional<FlashNak> nak = std::nullopt);

    void enterFlashMode();
    void leaveFlashMode();
    bool inFlashMode() const { return active_; }

    // True for the first bytes that are flash commands.
    static bool isFlashCommand(uint8_t command);
    // Handles one command frame; returns the answer, if any.
    std::optional<Payload> handle(const Payload& frame);

    const std::vector<uint8_t>& contents() const { return flash_; }

private:
    struct Buffer {
        uint32_t address = 0;
        uint8_t next_frame = 0;  // 0: idle, waiting for a first frame
        bool refused = false;    // its block was refused: the block's other frames are dropped
        std::array<uint8_t, kBlockSize> bytes{};
    };

    std::optional<Payload> program(uint8_t command, const Payload& frame);
    static Payload refuse(Buffer& buffer, uint8_t answer_byte);
    std::optional<Payload> finishBlock(Buffer& buffer, uint8_t buffer_bit);
    uint16_t crc();

    std::vector<uint8_t> flash_;
    bool active_ = false;
    std::array<Buffer, 2> buffers_;
    uint32_t blocks_received_ = 0;
    std::optional<FlashNak> nak_;
    std::optional<uint16_t> crc_;  // cached until the flash changes
};

}  // namespace sim
