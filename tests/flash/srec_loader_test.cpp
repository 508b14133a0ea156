/*
 * Tests LoadSRecordText on S-record text built with SRecord. A load fills a FlashImage that starts
 * all 0xFF and stores data records with 16, 24 and 32-bit addresses. It shows an S0 header's text,
 * then reports success and the image CRC through the message hook. A faulty record stops the load
 * with -1 and an error naming its line, keeping what was stored before it. The progress hook is
 * called every 200 lines. Lines too short or too long for a record may end the file but not break
 * it in the middle.
 */
#include "flash/srec_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/flash/srec_records.h"

namespace {

// The message after a successful load, which always comes just before the CRC line.
const std::string kLoaded = "File loaded successful! Caluclate CRC...\n";

// Joins lines with the given line end after each.
std::string Lines(const std::vector<std::string>& lines, const std::string& line_end = "\n")
{
    std::string text;
    for (const auto& line : lines)
        text += line + line_end;
    return text;
}

// Load clears both lists first, so each call is checked on its own messages and progress only.
class SRecordLoaderTest : public ::testing::Test {
protected:
    int Load(const std::string& text)
    {
        messages.clear();
        progress.clear();
        const SRecordLoadHooks hooks{[this](const std::string& m) { messages.push_back(m); },
                                     [this](float percent) { progress.push_back(percent); }};
        return LoadSRecordText(text, image, hooks);
    }

    FlashImage image;
    std::vector<std::string> messages;
    std::vector<float> progress;
};

TEST_F(SRecordLoaderTest, EmptyTextLoadsABlankImage)
{
    EXPECT_EQ(Load(""), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{kLoaded, "-> CRC=1DA3\n"}));
}

struct DataRecord {
    int type;
    std::uint32_t address;
    std::vector<std::uint8_t> data;
};

TEST_F(SRecordLoaderTest, StoresDataOfEveryAddressWidth)
{
    // The S1 at 0xFFFE with four bytes reaches 0x10001, past 16 bits, and is still stored whole.
    // The S2 at 0x3FFFF0 with 16 bytes ends at 0x3FFFFF, the last byte of the image.
    const DataRecord records[] = {
        {1, 0x0000, {0x01, 0x02, 0x03}}, {1, 0xFFFE, {0x11, 0x12, 0x13, 0x14}},  // runs past the 16-bit range
        {2, 0x012300, {0x21, 0x22}},     {2, 0x3FFFF0, std::vector<std::uint8_t>(16, 0x2F)},  // up to the last byte
        {3, 0x00200000, {0x31}},         {3, 0x003FFFE0, {0x3A, 0x3B}},
    };
    std::vector<std::string> lines;
    for (const auto& r : records)
        lines.push_back(SRecord(r.type, r.address, r.data));
    ASSERT_EQ(Load(Lines(lines)), 0);

    for (const auto& r : records) {
        SCOPED_TRACE("S" + std::to_string(r.type) + " at " + std::to_string(r.address));
        for (std::size_t i = 0; i < r.data.size(); ++i)
            EXPECT_EQ(image.data()[r.address + i], r.data[i]);
        // A blank byte just before each record shows the data was not stored one place too low.
        if (r.address > 0) {
            EXPECT_EQ(image.data()[r.address - 1], 0xFF);
        }
    }
    // The byte after the one-byte S3 record at 0x00200000 must stay blank.
    EXPECT_EQ(image.data()[0x00200001], 0xFF);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], kLoaded);
    // Any stored data must change the CRC away from that of the blank image.
    EXPECT_NE(messages[1], "-> CRC=1DA3\n");
}

TEST_F(SRecordLoaderTest, EveryLoadStartsFromABlankImage)
{
    ASSERT_EQ(Load(Lines({SRecord(1, 0x10, std::vector<std::uint8_t>{0x55})})), 0);
    ASSERT_EQ(Load(""), 0);
    EXPECT_EQ(image.data()[0x10], 0xFF);
}

TEST_F(SRecordLoaderTest, HeaderRecordShowsItsText)
{
    struct Case {
        std::string line;
        std::string shown;
    };
    // Empty S0 data shows empty brackets, and a zero byte ends the shown text.
    const Case cases[] = {
        {"S00600004844521B", "Hex File info: <HDR>\n"},
        {"S0030000FC", "Hex File info: <>\n"},
        {SRecord(0, 0, std::vector<std::uint8_t>{'A', 0, 'B'}), "Hex File info: <A>\n"},  // text ends at a zero byte
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Load(Lines({c.line})), 0) << c.line;
        EXPECT_EQ(messages, (std::vector<std::string>{c.shown, kLoaded, "-> CRC=1DA3\n"})) << c.line;
    }
}

TEST_F(SRecordLoaderTest, LowerCaseHexDigitsAndCrlfLineEnds)
{
    // Sixteen bytes, 0x20 to 0x2F, at address 0. The lower-cased copy keeps its leading 'S', since
    // a lower-case "s" starts no record.
    const std::string record = "S1130000202122232425262728292A2B2C2D2E2F74";
    std::string lower = record;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower[0] = 'S';

    // Lower-case digits, CRLF line ends and a last line without any line end must all load alike.
    for (const auto& text : {Lines({lower}), Lines({record}, "\r\n"), record}) {
        ASSERT_EQ(Load(text), 0) << text;
        EXPECT_EQ(image.data()[0x0000], 0x20);
        EXPECT_EQ(image.data()[0x000F], 0x2F);
        EXPECT_EQ(image.data()[0x0010], 0xFF);
    }
}

TEST_F(SRecordLoaderTest, SkipsOtherLinesAndIgnoresRecordsWithoutData)
{
    // Lines not starting with "S", the S5 count and records of types 4 and 6 to 9 store nothing.
    // Of these lines, only the S1 at 0x20 reaches the image.
    const std::vector<std::string> lines = {
        "; comment",
        "s1040010AAAA",  // lower-case "s" is not a record
        SRecord(1, 0x20, std::vector<std::uint8_t>{0x42}),
        "S5030001FB",                                       // record count
        SRecord(4, 0x30, std::vector<std::uint8_t>{0x43}),  // reserved type
        SRecord(6, 0x000001, {}),
        SRecord(7, 0x00000030, {}),
        SRecord(8, 0x000030, {}),
        SRecord(9, 0x0030, {}),
    };
    ASSERT_EQ(Load(Lines(lines)), 0);
    EXPECT_EQ(image.data()[0x10], 0xFF);
    EXPECT_EQ(image.data()[0x20], 0x42);
    EXPECT_EQ(image.data()[0x30], 0xFF);
}

// A record of `length` characters at 0x20.
std::string RecordOfLength(std::size_t length)
{
    // A line is "S", type and two count digits (4 characters), plus 2 per byte of address, data
    // and checksum. For 250 characters: (250 − 4) / 2 = 123 bytes, minus 4 of address and 1 of
    // checksum, gives 118 data bytes.
    const std::size_t data_bytes = (length - 4) / 2 - 5;  // minus address and checksum
    return SRecord(3, 0x20, std::vector<std::uint8_t>(data_bytes, 0x77));
}

struct EndCase {
    const char* name;
    std::string line;
    bool is_record_line;  // a line of 4 to 250 characters, read as any other
};

// A line too short or too long for a record ends the file when nothing but
// blank lines and white space follow it (files often end so); when a record
// follows, the file is broken there and the load fails at that line, so the
// rest of an image is never dropped without a word.
TEST_F(SRecordLoaderTest, ShortAndOverlongLinesEndTheFileOnlyWhenNothingFollows)
{
    // An empty line, three characters and a lone '\r' are too short; 251 and 300 characters are
    // too long. Four characters ("; ab") and 250 are read as ordinary lines, and "; ab" is then
    // skipped as a non-record.
    const EndCase cases[] = {
        {"empty line", "", false},
        {"three characters", "S1F", false},
        {"only a line end", "\r", false},
        {"four characters", "; ab", true},
        {"250 characters", RecordOfLength(250), true},
        {"251 characters", RecordOfLength(250) + " ", false},
        {"300 characters", std::string(300, 'S'), false},
    };
    const std::string first = SRecord(1, 0x10, std::vector<std::uint8_t>{0x01});
    const std::string second = SRecord(1, 0x11, std::vector<std::uint8_t>{0x02});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Followed by blank lines and white space only: a quiet end.
        ASSERT_EQ(Load(Lines({first, c.line, "", "  \t", "\r"})), 0);
        EXPECT_EQ(messages.front(), kLoaded);
        EXPECT_EQ(image.data()[0x10], 0x01);

        // Followed by a record: loaded as before when the line is a record
        // line, otherwise an error naming line 2.
        const int result = Load(Lines({first, c.line, second}));
        EXPECT_EQ(image.data()[0x10], 0x01);
        if (c.is_record_line) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(image.data()[0x11], 0x02);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(messages, std::vector<std::string>{"ERROR while loading file @Line: 2\n"});
        }
    }
}

struct ErrorCase {
    const char* name;
    std::string line;
};

std::string WithChar(std::string line, std::size_t index, char c)
{
    line[index] = c;
    return line;
}

TEST_F(SRecordLoaderTest, FaultyRecordStopsWithItsLineNumber)
{
    // S1, count 6, address 0x0200 and data 10 20 30. Its checksum is ~(06 + 02 + 00 + 10 + 20 +
    // 30) = ~0x68 = 0x97.
    const std::string good = "S106020010203097";  // 10 20 30 at 0x0200
    ASSERT_EQ(Load(Lines({good})), 0);
    ASSERT_EQ(image.data()[0x0202], 0x30);

    // Each row spoils one part of a record. A count of 9 promises more bytes than the line holds.
    // S5 with a bad checksum shows checksums are checked even on records that store nothing. S3 at
    // or past 0x400000 and S2 ending beyond it must be refused.
    const ErrorCase cases[] = {
        {"checksum one off", "S106020010203096"},
        {"bad digit in data", WithChar(good, 10, 'G')},
        {"bad digit in count", WithChar(good, 3, 'x')},
        {"space in address", WithChar(good, 5, ' ')},
        {"odd number of digits", good.substr(0, good.size() - 1)},
        {"count beyond the line", WithChar(good, 3, '9')},
        {"count zero", "S100"},
        {"unknown type with bad checksum", "S5030014E9"},
        {"S1 without room for its address", "S10200FD"},
        {"S0 without room for its address", "S00200FD"},
        {"S3 at the end of the image", SRecord(3, 0x400000, std::vector<std::uint8_t>{0x01})},
        {"S3 at the end without data", SRecord(3, 0x400000, {})},
        {"S3 far beyond", SRecord(3, 0xFFFFFFFF, std::vector<std::uint8_t>{0x01, 0x02})},
        {"S2 crossing the end", SRecord(2, 0x3FFFFE, std::vector<std::uint8_t>{0x01, 0x02, 0x03})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Lines({"S00600004844521B", SRecord(1, 0x0100, std::vector<std::uint8_t>{0xAB}), c.line,
                                        SRecord(1, 0x0101, std::vector<std::uint8_t>{0xCD})});
        EXPECT_EQ(Load(text), -1);
        EXPECT_EQ(messages,
                  (std::vector<std::string>{"Hex File info: <HDR>\n", "ERROR while loading file @Line: 3\n"}));
        EXPECT_EQ(image.data()[0x0100], 0xAB);  // records before the fault stay
        EXPECT_EQ(image.data()[0x0101], 0xFF);  // records after it are not read
        // The faulty line is a variant of the good record at 0x0200 and must store none of its
        // bytes.
        EXPECT_EQ(image.data()[0x0200], 0xFF);
    }
}

TEST_F(SRecordLoaderTest, RecordCrossingTheEndStoresNoneOfItsBytes)
{
    // 0x3FFFFE + 3 bytes reaches 0x400001, past 0x400000, so the two bytes that would fit are not
    // stored either.
    ASSERT_EQ(Load(Lines({SRecord(2, 0x3FFFFE, std::vector<std::uint8_t>{0x01, 0x02, 0x03})})), -1);
    EXPECT_EQ(image.data()[0x3FFFFE], 0xFF);
    EXPECT_EQ(image.data()[0x3FFFFF], 0xFF);
}

TEST_F(SRecordLoaderTest, ReportsProgressEvery200Lines)
{
    // All 450 lines have the same length. Progress comes at the start, after 200 and after 400
    // lines as that many line lengths, without line ends, over the text size, and 100 at the end:
    // four calls.
    const std::string line = SRecord(3, 0, std::vector<std::uint8_t>(32, 0));
    std::vector<std::string> lines(450, line);
    const std::string text = Lines(lines);
    ASSERT_EQ(Load(text), 0);

    const float size = static_cast<float>(text.size());
    const float length = static_cast<float>(line.size());
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_FLOAT_EQ(progress[0], 0.0f);
    EXPECT_FLOAT_EQ(progress[1], 100.0f * 200 * length / size);
    EXPECT_FLOAT_EQ(progress[2], 100.0f * 400 * length / size);
    EXPECT_FLOAT_EQ(progress[3], 100.0f);
}

TEST_F(SRecordLoaderTest, WorksWithoutHooks)
{
    // A default hooks object is accepted on both a failing and a succeeding load.
    EXPECT_EQ(LoadSRecordText(Lines({"S100"}), image, {}), -1);
    EXPECT_EQ(LoadSRecordText(Lines({"S00600004844521B"}), image, {}), 0);
}

}  // namespace
