/*
 * Builds the MDF header tree in memory: the identification block, a header whose data-group link
 * is still 0, the file comment, then the channel groups with their channels and conversions, and
 * last the data group. Each writer appends what it links to before itself, so every stored link is
 * an offset already written. Once the data group's offset is known, the header is built again and
 * copied over the first one.
 */
#include "daq/mdf_blocks.h"

#include "daq/mdf_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr uint16_t kChannelTypeData = 0;
constexpr uint16_t kChannelTypeTime = 1;
constexpr uint32_t kTimeChannelBits = 32;
constexpr uint16_t kConversionLinear = 0;
constexpr uint16_t kLinearParameters = 2;
// The time channel holds milliseconds and shows seconds.
constexpr double kTimeFactor = 0.001;

// A fixed-size text field: the text's bytes, at most the field's size, zero-filled.
void PutText(uint8_t* at, size_t fieldSize, const std::string& text)
{
    // Longer text is cut at the field's size; the bytes after a shorter one stay at the zeros the
    // block was created with.
    std::copy_n(text.begin(), std::min(text.size(), fieldSize), at);
}

template <size_t N>
uint32_t Append(MdfImage& image, const std::array<uint8_t, N>& block)
{
    const uint32_t offset = image.end();
    image.bytes.insert(image.bytes.end(), block.begin(), block.end());
    return offset;
}

template <size_t N>
std::array<uint8_t, N> NewBlock(const char* type)
{
    // Zero-initialized so every field not set stays 0; bytes 2 and 3 hold the block's own size.
    std::array<uint8_t, N> block{};
    block[0] = static_cast<uint8_t>(type[0]);
    block[1] = static_cast<uint8_t>(type[1]);
    MdfPutU16(&block[2], static_cast<uint16_t>(N));
    return block;
}

std::array<uint8_t, kMdfIdBlockSize> IdBlock()
{
    // The identification block has no type and size header, so it is not made with NewBlock.
    std::array<uint8_t, kMdfIdBlockSize> block{};
    PutText(&block[0], 24, "MDF     3.10    ........");
    MdfPutU16(&block[24], 0);    // little-endian
    MdfPutU16(&block[26], 0);    // IEEE 754
    MdfPutU16(&block[28], 310);  // version
    return block;
}

std::string FormatThreeNumbers(const char* format, int a, int b, int c)
{
    char text[16];
    // Truncates to 15 characters; the fields take 8 or 10: hour 9, minute 5, second 7 give
    // "09:05:07".
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::array<uint8_t, kMdfHdBlockSize> HdBlock(uint32_t firstDg, const CalendarTime& now)
{
    auto block = NewBlock<kMdfHdBlockSize>("HD");
    MdfPutU32(&block[kMdfHdFirstDg], firstDg);
    // The comment's TX block lies right after the header, at 64 + 164 = 228.
    MdfPutU32(&block[8], kMdfTxOffset);
    MdfPutU32(&block[12], 0);  // no program block
    MdfPutU16(&block[16], 1);  // one data group
    PutText(&block[18], 10, FormatThreeNumbers("%02i:%02i:%04i", now.day, now.month, now.year));
    PutText(&block[28], 8, FormatThreeNumbers("%02i:%02i:%02i", now.hour, now.minute, now.second));
    PutText(&block[36], 32, "CVI-Program");
    PutText(&block[68], 32, "TARVO AG");
    return block;
}

void AppendText(MdfImage& image, const std::string& text)
{
    std::array<uint8_t, kMdfTxHeaderSize> header{'T', 'X'};
    // The block size counts header, text and closing zero: a three-character comment gives 4 + 3 +
    // 1 = 8.
    MdfPutU16(&header[2], static_cast<uint16_t>(text.size() + kMdfTxHeaderSize + 1));
    Append(image, header);
    image.bytes.insert(image.bytes.end(), text.begin(), text.end());
    image.bytes.push_back(0);
}

}  // namespace

uint16_t MdfRecordSize(const MdfGroup& group)
{
    if (group.writer == MdfRecordWriter::CanStatus)
        return 8;
    // A message of length 8 gives 4 + 8 = 12.
    return static_cast<uint16_t>(kMdfTimeSize + group.dlc);
}

MdfImage MdfWriteFileHeader(const std::vector<MdfGroup>& groups, const CalendarTime& now, const std::string& comment)
{
    MdfImage image;
    Append(image, IdBlock());
    Append(image, HdBlock(0, now));
    AppendText(image, comment);
    const uint32_t dg = MdfWriteDGBlock(image, groups);
    const auto hd = HdBlock(dg, now);
    std::copy(hd.begin(), hd.end(), image.bytes.begin() + kMdfHdOffset);
    return image;
}

uint32_t MdfWriteDGBlock(MdfImage& image, const std::vector<MdfGroup>& groups)
{
    const uint32_t firstCg = MdfWriteCGBlock(image, groups, 1);
    auto block = NewBlock<kMdfDgBlockSize>("DG");
    const uint32_t offset = image.end();
    MdfPutU32(&block[4], 0);  // the only data group
    MdfPutU32(&block[kMdfDgFirstCg], firstCg);
    MdfPutU32(&block[12], 0);  // no trigger block
    // Records start right after this block, which is the image's last.
    MdfPutU32(&block[kMdfDgDataRecords], offset + kMdfDgBlockSize);
    MdfPutU16(&block[kMdfDgGroupCount], static_cast<uint16_t>(groups.size()));
    MdfPutU16(&block[22], 1);  // one record-ID byte before each record
    return Append(image, block);
}

uint32_t MdfWriteCGBlock(MdfImage& image, const std::vector<MdfGroup>& groups, size_t group)
{
    // Past the last group: ends the chain with a 0 link.
    if (group > groups.size())
        return 0;
    const MdfGroup& described = groups[group - 1];
    // Later groups are written first: with two groups the file holds group 2's channels, group 2,
    // group 1's channels, group 1, and group 1 links to group 2, whose link is 0.
    const uint32_t next = MdfWriteCGBlock(image, groups, group + 1);
    const uint32_t firstCn = MdfWriteCNBlock(image, described, 0);
    auto block = NewBlock<kMdfCgBlockSize>("CG");
    MdfPutU32(&block[kMdfCgNext], next);
    MdfPutU32(&block[8], firstCn);
    MdfPutU32(&block[12], 0);  // no comment
    // The group number is the record ID each of its records starts with.
    MdfPutU16(&block[kMdfCgRecordId], static_cast<uint16_t>(group));
    MdfPutU16(&block[18], static_cast<uint16_t>(described.signals.size() + 1));
    MdfPutU16(&block[kMdfCgRecordSize], MdfRecordSize(described));
    MdfPutU32(&block[kMdfCgRecordCount], 0);
    return Append(image, block);
}

uint32_t MdfWriteCNBlock(MdfImage& image, const MdfGroup& group, size_t channel)
{
    if (channel > group.signals.size())
        return 0;
    // As with groups, the channels after this one go first, then this channel's conversion, so
    // each CC block precedes its CN block.
    const uint32_t next = MdfWriteCNBlock(image, group, channel + 1);
    const uint32_t conversion = MdfWriteCCBlock(image, group, channel);
    auto block = NewBlock<kMdfCnBlockSize>("CN");
    MdfPutU32(&block[4], next);
    MdfPutU32(&block[8], conversion);
    // Source, dependency and comment links, value range, limits, sampling
    // rate, long and display name and byte offset all stay 0.
    if (channel == 0) {
        MdfPutU16(&block[24], kChannelTypeTime);
        PutText(&block[26], 32, "Timechannel");
        MdfPutU16(&block[186], 0);
        MdfPutU16(&block[188], kTimeChannelBits);
        MdfPutU16(&block[190], MDF_VALUE_UNSIGNED);
    } else {
        const MdfSignal& signal = group.signals[channel - 1];
        MdfPutU16(&block[24], kChannelTypeData);
        PutText(&block[26], 32, signal.name);
        PutText(&block[58], 128, signal.comment);
        // Bit offsets are counted after the 32-bit time: a signal starting at bit 8 is stored at
        // bit 40.
        MdfPutU16(&block[186], static_cast<uint16_t>(signal.startBit + kTimeChannelBits));
        MdfPutU16(&block[188], signal.bitCount);
        MdfPutU16(&block[190], signal.signalType);
    }
    return Append(image, block);
}

uint32_t MdfWriteCCBlock(MdfImage& image, const MdfGroup& group, size_t channel)
{
    auto block = NewBlock<kMdfCcBlockSize>("CC");
    // Value range invalid, limits 0.0.
    MdfPutU16(&block[42], kConversionLinear);
    MdfPutU16(&block[44], kLinearParameters);
    if (channel == 0) {
        PutText(&block[22], 20, "S");
        // Offset 0 and factor 0.001: a raw time of 1500 ms shows as 1.5 s.
        MdfPutF64(&block[46], 0.0);
        MdfPutF64(&block[54], kTimeFactor);
    } else {
        const MdfSignal& signal = group.signals[channel - 1];
        PutText(&block[22], 20, signal.unit);
        MdfPutF64(&block[46], signal.offset);
        MdfPutF64(&block[54], signal.factor);
    }
    return Append(image, block);
}
