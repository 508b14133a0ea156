/*
 * Bytes holds the whole file and reads integers little-endian, with every read passing a bounds
 * check that throws past the end. ReadMdfFile walks the block tree in order: the fixed
 * identification and header blocks, the comment, the single data group, its chain of channel
 * groups, and each group's channels with their conversions. Each linked block goes through Header,
 * which registers its offset and size in a BlockMap. After the tree, the map must tile the file
 * from byte 0 to the data offset. The remaining bytes are cut into records whose counts per ID
 * must equal the record counts of the channel groups.
 */
#include "tests/daq/mdf_test_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace {

class Bytes {
public:
    explicit Bytes(std::vector<uint8_t> data) : data_(std::move(data)) {}
    size_t size() const { return data_.size(); }

    // need is the single bounds check. u8 calls it, u16, u32 and real build on u8, and text, chars
    // and slice call it before touching data_.
    void need(uint64_t at, uint64_t count, const std::string& what) const
    {
        if (at + count > data_.size())
            throw MdfReadError(what + " at " + std::to_string(at) + " runs past the end of the file");
    }
    uint8_t u8(uint64_t at) const
    {
        need(at, 1, "byte");
        return data_[at];
    }
    // Little-endian: bytes 0x34 0x12 read as 0x1234.
    uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(u8(at) | u8(at + 1) << 8); }
    uint32_t u32(uint64_t at) const
    {
        return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
    }
    double real(uint64_t at) const
    {
        // The two 32-bit halves, low half first, form the 64 bits of an IEEE double, whose bits
        // are copied into value rather than converted.
        const uint64_t bits = static_cast<uint64_t>(u32(at)) | static_cast<uint64_t>(u32(at + 4)) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A CHAR field: its bytes up to the first zero; after the zero only zeros.
    std::string text(uint64_t at, size_t size, const std::string& what) const
    {
        need(at, size, what);
        const auto begin = data_.begin() + static_cast<long>(at);
        const auto end = begin + static_cast<long>(size);
        // If the field holds no zero, find returns end and the whole field is the text.
        const auto zero = std::find(begin, end, 0);
        if (std::any_of(zero, end, [](uint8_t byte) { return byte != 0; }))
            throw MdfReadError(what + " has bytes after its terminating zero");
        return std::string(begin, zero);
    }
    // A CHAR field filled to its end, without terminator.
    std::string chars(uint64_t at, size_t size) const
    {
        need(at, size, "text");
        return std::string(data_.begin() + static_cast<long>(at), data_.begin() + static_cast<long>(at + size));
    }
    std::vector<uint8_t> slice(uint64_t at, size_t size) const
    {
        need(at, size, "record");
        return {data_.begin() + static_cast<long>(at), data_.begin() + static_cast<long>(at + size)};
    }

private:
    std::vector<uint8_t> data_;
};

void Expect(bool condition, const std::string& what)
{
    if (!condition)
        throw MdfReadError(what);
}

// Blocks met so far, to prove that they fill the file head without overlap.
class BlockMap {
public:
    void add(uint64_t at, uint64_t size, const std::string& what)
    {
        // emplace fails when the offset is already present. So two links to one block, or a cycle
        // of next links, throw here instead of looping.
        Expect(blocks_.emplace(at, std::make_pair(size, what)).second,
               what + ": a second link to " + std::to_string(at));
    }
    void expectTiles(uint64_t end) const
    {
        // Blocks are visited in offset order, and each must start where the previous one ended,
        // beginning at 0. For example, the identification block 0..64 and the header block 64..228
        // leave 228 as the start of the next block.
        uint64_t next = 0;
        for (const auto& [at, block] : blocks_) {
            Expect(at == next, block.second + " at " + std::to_string(at) + " but the previous block ends at " +
                                   std::to_string(next));
            next = at + block.first;
        }
        Expect(next == end,
               "the blocks end at " + std::to_string(next) + ", the data records begin at " + std::to_string(end));
    }

private:
    std::map<uint64_t, std::pair<uint64_t, std::string>> blocks_;
};

// Reads a block header: its two letters and its size.
uint16_t Header(const Bytes& file, BlockMap& map, uint64_t at, const char* type, const std::string& what)
{
    // A zero link throws here. The size comes from the block itself, so the full-size bounds check
    // can only follow reading it, and callers check the size they expect afterwards.
    Expect(at != 0, what + ": link is 0");
    file.need(at, 4, what);
    Expect(file.u8(at) == static_cast<uint8_t>(type[0]) && file.u8(at + 1) == static_cast<uint8_t>(type[1]),
           what + ": no " + type + " block at " + std::to_string(at));
    const uint16_t size = file.u16(at + 2);
    file.need(at, size, what);
    map.add(at, size, what);
    return size;
}

MdfReadConversion ReadCC(const Bytes& file, BlockMap& map, uint64_t at, const std::string& what)
{
    const uint16_t size = Header(file, map, at, "CC", what);
    Expect(size == 62, what + ": size " + std::to_string(size));
    MdfReadConversion cc;
    Expect(file.u16(at + 4) == 0, what + ": value range marked valid");
    // Offsets count from the block start: unit at 22, conversion type at 42, parameter count at
    // 44, then two doubles. MdfPhysicalValue uses the first double as offset and the second as
    // factor.
    cc.unit = file.text(at + 22, 20, what + " unit");
    cc.type = file.u16(at + 42);
    const uint16_t count = file.u16(at + 44);
    Expect(cc.type == 0 && count == 2, what + ": not a linear conversion with two parameters");
    cc.parameters = {file.real(at + 46), file.real(at + 54)};
    return cc;
}

MdfReadChannel ReadCN(const Bytes& file, BlockMap& map, uint64_t at, const std::string& what, uint32_t* next)
{
    const uint16_t size = Header(file, map, at, "CN", what);
    Expect(size == 228, what + ": size " + std::to_string(size));
    MdfReadChannel cn;
    *next = file.u32(at + 4);
    Expect(file.u32(at + 12) == 0 && file.u32(at + 16) == 0 && file.u32(at + 20) == 0,
           what + ": source, dependency or comment link set");
    cn.channelType = file.u16(at + 24);
    cn.shortName = file.text(at + 26, 32, what + " short name");
    cn.description = file.text(at + 58, 128, what + " description");
    cn.firstBit = file.u16(at + 186);
    cn.bitCount = file.u16(at + 188);
    cn.dataType = file.u16(at + 190);
    Expect(file.u16(at + 192) == 0, what + ": value range marked valid");
    Expect(file.real(at + 210) == 0.0, what + ": sampling rate set");
    Expect(file.u32(at + 218) == 0 && file.u32(at + 222) == 0, what + ": long or display name link set");
    Expect(file.u16(at + 226) == 0, what + ": additional byte offset set");
    // The conversion is read last. A zero conversion link throws in Header, so every channel must
    // have a conversion.
    cn.conversion = ReadCC(file, map, file.u32(at + 8), what + " conversion");
    return cn;
}

MdfReadGroup ReadCG(const Bytes& file, BlockMap& map, uint64_t at, const std::string& what, uint32_t* next)
{
    const uint16_t size = Header(file, map, at, "CG", what);
    Expect(size == 26, what + ": size " + std::to_string(size));
    MdfReadGroup cg;
    *next = file.u32(at + 4);
    Expect(file.u32(at + 12) == 0, what + ": comment link set");
    cg.recordId = file.u16(at + 16);
    const uint16_t channelCount = file.u16(at + 18);
    cg.recordSize = file.u16(at + 20);
    cg.recordCount = file.u32(at + 22);
    uint32_t cn = file.u32(at + 8);
    while (cn != 0) {
        const std::string name = what + " channel " + std::to_string(cg.channels.size());
        // ReadCN overwrites cn with the next channel's link, and the loop ends when that link is
        // 0.
        cg.channels.push_back(ReadCN(file, map, cn, name, &cn));
        const MdfReadChannel& channel = cg.channels.back();
        // recordSize excludes the ID byte. With recordSize 12 the limit is 96 bits, so a 32-bit
        // channel at bit 64 fits but one at bit 65 does not.
        Expect(channel.firstBit + channel.bitCount <= cg.recordSize * 8u, name + ": bits past the record");
        // Only the first channel may be the time channel (type 1); every later channel must be a
        // data channel (0).
        Expect(channel.channelType == (cg.channels.size() == 1 ? 1 : 0), name + ": wrong channel type");
    }
    Expect(cg.channels.size() == channelCount,
           what + ": says " + std::to_string(channelCount) + " channels, has " + std::to_string(cg.channels.size()));
    return cg;
}

// True when text has pattern's shape: 'd' a decimal digit, other characters themselves.
bool HasShape(const std::string& text, const std::string& pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i])
            return false;
    }
    return true;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw MdfReadError("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Linear search: the first match wins, and no match throws.
const MdfReadChannel& MdfReadGroup::channel(const std::string& shortName) const
{
    for (const MdfReadChannel& candidate : channels)
        if (candidate.shortName == shortName)
            return candidate;
    throw MdfReadError("no channel " + shortName);
}

const MdfReadGroup& MdfReadFile::groupOf(const MdfReadRecord& record) const
{
    for (const MdfReadGroup& group : groups)
        if (group.recordId == record.recordId)
            return group;
    throw MdfReadError("no group with record ID " + std::to_string(record.recordId));
}

MdfReadFile ReadMdfFile(const std::string& path)
{
    const Bytes file(FileBytes(path));
    BlockMap map;
    MdfReadFile mdf;

    // Identification block.
    Expect(file.text(0, 8, "file identifier") == "MDF     ", "file identifier");
    Expect(file.text(8, 8, "format identifier") == "3.10    ", "format identifier");
    mdf.programId = file.text(16, 8, "program identifier");
    Expect(file.u16(24) == 0, "byte order is not little-endian");
    Expect(file.u16(26) == 0, "floating-point format is not IEEE 754");
    Expect(file.u16(28) == 310, "version number is not 310");
    // Bytes 30..63 of the 64-byte identification block are reserved and must be zero. That block
    // has no block header, so it is added to the map by hand.
    for (uint64_t at = 30; at < 64; ++at)
        Expect(file.u8(at) == 0, "identification block: reserved byte set");
    map.add(0, 64, "identification block");

    // Header block.
    const uint16_t hdSize = Header(file, map, 64, "HD", "header block");
    // The header block always starts at byte 64. Its last field, the 32-byte subject at 132, ends
    // exactly at its 164th byte.
    Expect(hdSize == 164, "header block: size " + std::to_string(hdSize));
    Expect(file.u32(64 + 12) == 0, "header block: program block link set");
    Expect(file.u16(64 + 16) == 1, "header block: not one data group");
    // Date and time are fixed-width with no terminator, so they are read with chars and HasShape
    // checks the digits.
    mdf.date = file.chars(64 + 18, 10);
    mdf.time = file.chars(64 + 28, 8);
    Expect(HasShape(mdf.date, "dd:dd:dddd"), "recording date " + mdf.date);
    Expect(HasShape(mdf.time, "dd:dd:dd"), "recording time " + mdf.time);
    mdf.author = file.text(64 + 36, 32, "author");
    mdf.organization = file.text(64 + 68, 32, "organization");
    mdf.project = file.text(64 + 100, 32, "project");
    mdf.subject = file.text(64 + 132, 32, "subject");

    // File comment.
    const uint32_t tx = file.u32(64 + 8);
    const uint16_t txSize = Header(file, map, tx, "TX", "file comment");
    Expect(txSize > 4, "file comment: size " + std::to_string(txSize));
    mdf.comment = file.text(tx + 4, txSize - 4u, "file comment text");
    // A 10-byte comment block has 6 text bytes, which must be 5 characters followed by one zero in
    // the last byte.
    Expect(mdf.comment.size() == txSize - 5u, "file comment: text does not end at its block's last byte");

    // Data group.
    const uint32_t dg = file.u32(64 + 4);
    const uint16_t dgSize = Header(file, map, dg, "DG", "data group");
    Expect(dgSize == 24, "data group: size " + std::to_string(dgSize) + " (a 3.10 data group has no reserved word)");
    Expect(file.u32(dg + 4) == 0, "data group: a second data group");
    Expect(file.u32(dg + 12) == 0, "data group: trigger link set");
    // The records begin at dataOffset, and expectTiles later requires the blocks to end exactly
    // there.
    mdf.dataOffset = file.u32(dg + 16);
    const uint16_t groupCount = file.u16(dg + 20);
    // A single record-ID byte is what lets the loop below read one byte per record to pick its
    // group.
    Expect(file.u16(dg + 22) == 1, "data group: not one record-ID byte");

    uint32_t cg = file.u32(dg + 8);
    // The count check inside the loop stops a chain longer than groupCount early, and a repeated
    // offset also throws in BlockMap.
    while (cg != 0) {
        mdf.groups.push_back(ReadCG(file, map, cg, "channel group " + std::to_string(mdf.groups.size() + 1), &cg));
        Expect(mdf.groups.size() <= groupCount, "data group: more channel groups than it says");
    }
    Expect(mdf.groups.size() == groupCount, "data group: says " + std::to_string(groupCount) + " channel groups, has " +
                                                std::to_string(mdf.groups.size()));
    map.expectTiles(mdf.dataOffset);

    // Data records: every byte up to the end belongs to a complete record.
    std::map<uint8_t, uint32_t> found;
    uint64_t at = mdf.dataOffset;
    // A trailing partial record makes slice throw and an unknown ID makes groupOf throw, so the
    // file must end on a record boundary.
    while (at < file.size()) {
        MdfReadRecord record;
        record.recordId = file.u8(at);
        const MdfReadGroup& group = mdf.groupOf(record);
        record.bytes = file.slice(at + 1, group.recordSize);
        // Each record takes its ID byte plus its group's recordSize: ID 1 with recordSize 12
        // advances 13 bytes.
        at += 1u + group.recordSize;
        ++found[record.recordId];
        mdf.records.push_back(std::move(record));
    }
    // found[] inserts 0 for a group that has no records, so such a group must report a count of 0.
    for (const MdfReadGroup& group : mdf.groups)
        Expect(group.recordCount == found[static_cast<uint8_t>(group.recordId)],
               "record ID " + std::to_string(group.recordId) + ": says " + std::to_string(group.recordCount) +
                   " records, has " + std::to_string(found[static_cast<uint8_t>(group.recordId)]));
    return mdf;
}

double MdfRawValue(const MdfReadChannel& channel, const MdfReadRecord& record)
{
    uint64_t bits = 0;
    // Bit i of the value is bit firstBit + i of the record bytes, taking the least significant bit
    // of each byte first. at throws for a byte past the record.
    for (unsigned i = 0; i < channel.bitCount; ++i) {
        const unsigned bit = channel.firstBit + i;
        if (record.bytes.at(bit / 8) >> (bit % 8) & 1)
            bits |= uint64_t{1} << i;
    }
    switch (channel.dataType) {
    case 0: return static_cast<double>(bits);
    case 1: {
        // Sign extension: the 4 bits 1010 have their top bit set, so every bit from bit 4 up is
        // set and the value reads as -6.
        if (channel.bitCount < 64 && (bits >> (channel.bitCount - 1) & 1))
            bits |= ~uint64_t{0} << channel.bitCount;
        return static_cast<double>(static_cast<int64_t>(bits));
    }
    case 2: {
        // A 32-bit channel is reinterpreted as a float and widened; any other size is taken as the
        // bits of a 64-bit double.
        if (channel.bitCount == 32) {
            const auto narrow = static_cast<uint32_t>(bits);
            float value;
            std::memcpy(&value, &narrow, sizeof value);
            return value;
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
    // Any data type other than 0, 1 or 2 reaches this throw.
    throw MdfReadError("data type " + std::to_string(channel.dataType));
}

double MdfPhysicalValue(const MdfReadChannel& channel, const MdfReadRecord& record)
{
    // The linear conversion is raw times the second parameter plus the first. at throws when the
    // conversion has fewer than two parameters.
    return MdfRawValue(channel, record) * channel.conversion.parameters.at(1) + channel.conversion.parameters.at(0);
}
