#include "flash/srec_loader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "flash/crc16.h"
#include "platform/whole_file.h"

namespace {

constexpr std::size_t kShortestLine = 4;
constexpr std::size_t kLongestLine = 250;
constexpr std::uint32_t kProgressEveryLines = 200;
constexpr std::uint8_t kNotHex = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeHexDigitTable()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(kNotHex);
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    return table;
}

constexpr std::array<std::uint8_t, 256> kHexDigit = MakeHexDigitTable();

// Decodes the two hex digits at `pair`; false when either is not a hex digit.
inline bool DecodeHexPair(const char* pair, std::uint8_t& value)
{
    const std::uint8_t high = kHexDigit[static_cast<unsigned char>(pair[0])];
    const std::uint8_t low = kHexDigit[static_cast<unsigned char>(pair[1])];
    value = static_cast<std::uint8_t>((high << 4) | low);
    return ((high | low) & 0xF0) == 0;
}

bool OnlyWhiteSpace(const char* begin, const char* end)
{
    return std::all_of(begin, end, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

class Loader {
public:
    Loader(FlashImage& image, const SRecordLoadHooks& hooks) : image_(image), hooks_(hooks) {}

    int Load(std::string_view text);

private:
    bool StoreRecord(const char* line, std::size_t length);
    bool StoreData(const std::uint8_t* bytes, unsigned count, unsigned address_length);
    void Say(const std::string& message) const
    {
        if (hooks_.output)
            hooks_.output(message);
    }
    void ReportError(std::uint32_t line_number) const
    {
        char message[64];
        std::snprintf(message, sizeof message, "ERROR while loading file @Line: %u\n", line_number);
        Say(message);
    }
    void Progress(float percent) const
    {
        if (hooks_.progress)
            hooks_.progress(percent);
    }

    FlashImage& image_;
    const SRecordLoadHooks& hooks_;
};

int Loader::Load(std::string_view text)
{
    image_.Erase();
    Progress(0.0f);

    const char* next = text.data();
    const char* const end = text.data() + text.size();
    std::size_t bytes_read = 0;
    for (std::uint32_t line_number = 1; next != end; ++line_number) {
        // The line ends at LF; a CR before it belongs to a CRLF line end.
        const void* newline = std::memchr(next, '\n', static_cast<std::size_t>(end - next));
        const char* line_end = newline ? static_cast<const char*>(newline) : end;
        const char* line = next;
        std::size_t length = static_cast<std::size_t>(line_end - line);
        if (length > 0 && line[length - 1] == '\r')
            --length;
        next = newline ? line_end + 1 : end;

        // A short or empty line ends the file, and so does an overlong one,
        // but only when nothing but white space follows: a broken line with
        // records after it is an error, not a quiet end that drops the rest.
        if (length < kShortestLine || length > kLongestLine) {
            if (OnlyWhiteSpace(next, end))
                break;
            ReportError(line_number);
            return -1;
        }

        bytes_read += length;
        if (line_number % kProgressEveryLines == 0) {
            Progress(100.0f * static_cast<float>(bytes_read) / static_cast<float>(text.size()));
        }
        if (line[0] == 'S' && !StoreRecord(line, length)) {
            ReportError(line_number);
            return -1;
        }
    }

    Progress(100.0f);
    Say("File loaded successful! Caluclate CRC...\n");
    char message[32];
    std::snprintf(message, sizeof message, "-> CRC=%04X\n",
                  static_cast<unsigned>(crc16_CalculateCrc(image_.data(), image_.size())));
    Say(message);
    return 0;
}

// Decodes and checks one record ("S", type, count, then count bytes of address,
// data and checksum) and stores what it carries; false when the record is faulty.
bool Loader::StoreRecord(const char* line, std::size_t length)
{
    std::uint8_t count = 0;
    if (!DecodeHexPair(line + 2, count))
        return false;
    if (length < kShortestLine + 2u * count)
        return false;  // digits missing

    std::array<std::uint8_t, 255> bytes;
    unsigned sum = count;
    const char* pair = line + 4;
    for (unsigned i = 0; i < count; ++i, pair += 2) {
        if (!DecodeHexPair(pair, bytes[i]))
            return false;
        sum += bytes[i];
    }
    if ((sum & 0xFF) != 0xFF)
        return false;

    switch (line[1]) {
    case '0': {
        if (count < 3)
            return false;  // no room for the address and the checksum
        // The header text lies between the address and the checksum; like any C
        // text it ends at a zero byte.
        const char* header = reinterpret_cast<const char*>(bytes.data() + 2);
        Say("Hex File info: <" + std::string(header, std::find(header, header + count - 3, '\0')) + ">\n");
        return true;
    }
    case '1': return StoreData(bytes.data(), count, 2);
    case '2': return StoreData(bytes.data(), count, 3);
    case '3': return StoreData(bytes.data(), count, 4);
    default:  // count, start-address and termination records carry nothing to store
        return true;
    }
}

// Stores the data of a record whose address has `address_length` bytes, most
// significant first; the whole record must lie inside the image.
bool Loader::StoreData(const std::uint8_t* bytes, unsigned count, unsigned address_length)
{
    if (count < address_length + 1)
        return false;  // no room for the address and the checksum
    std::uint32_t address = 0;
    for (unsigned i = 0; i < address_length; ++i)
        address = (address << 8) | bytes[i];
    const unsigned data_length = count - address_length - 1;
    if (address >= FlashImage::kSize || data_length > FlashImage::kSize - address)
        return false;
    std::memcpy(image_.data() + address, bytes + address_length, data_length);
    return true;
}

}  // namespace

int LoadSRecordText(std::string_view text, FlashImage& image, const SRecordLoadHooks& hooks)
{
    return Loader(image, hooks).Load(text);
}

int LoadHexFile(const std::string& path, FlashImage& image, const SRecordLoadHooks& hooks)
{
    const WholeFileRead file = ReadWholeFile(path);
    if (file.status != WholeFileRead::Status::ok) {
        // The image always reflects the file chosen last: blank when it cannot be read.
        image.Erase();
        if (hooks.output)
            hooks.output("ERROR could not read file: " + path + "\n");
        return -1;
    }
    return LoadSRecordText(file.contents, image, hooks);
}
