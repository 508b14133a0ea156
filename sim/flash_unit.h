#pragma once
// The device's 4 MiB flash and its command protocol: ping, erase, blank
// check, CRC-16, and programming 256-byte blocks that arrive in 37 frames
// through two buffers, A and B, so that one block can be written while the
// next one arrives.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "flash/flash_image.h"
#include "flash/flash_protocol.h"
#include "sim/device_config.h"

namespace sim {

class FlashUnit {
public:
    static constexpr uint32_t kSize = FlashImage::kSize;

    // The device's refusal codes (answer status bits 0..4).
    static constexpr uint8_t kNakBadFrameNumber = 0x02;
    static constexpr uint8_t kNakOutOfSequence = 0x03;
    static constexpr uint8_t kNakBadAddress = 0x04;

    explicit FlashUnit(std::optional<FlashNak> nak = std::nullopt);

    void enterFlashMode();
    void leaveFlashMode();
    bool inFlashMode() const { return active_; }

    // Handles one flash request (IsFlashRequest); returns the answer, if any.
    std::optional<ProtocolFrame> handle(const ProtocolFrame& frame);

    const std::vector<uint8_t>& contents() const { return flash_; }

private:
    struct Buffer {
        uint32_t address = 0;
        uint8_t next_frame = 0;  // 0: idle, waiting for a first frame
        bool refused = false;    // its block was refused: the block's other frames are dropped
        std::array<uint8_t, kFlashBlockSize> bytes{};
    };

    std::optional<ProtocolFrame> program(const FlashProgramFrame& frame);
    static ProtocolFrame refuse(Buffer& buffer, uint8_t code, FlashBuffer which);
    std::optional<ProtocolFrame> finishBlock(Buffer& buffer, FlashBuffer which);
    uint16_t crc();

    std::vector<uint8_t> flash_;
    bool active_ = false;
    std::array<Buffer, 2> buffers_;
    uint32_t blocks_received_ = 0;
    std::optional<FlashNak> nak_;
    std::optional<uint16_t> crc_;  // cached until the flash changes
};

}  // namespace sim
