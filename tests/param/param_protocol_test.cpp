/*
 * Checks the parameter protocol against literal bus bytes in both directions: requests from the
 * host, answers from the device, terminal text split into frames, and the texts shown for status
 * and trap codes. Most cases are both encoded and decoded, so one table fixes both directions. The
 * decoders return an empty result for a frame of the wrong length or an unknown first byte, which
 * keeps flash commands and answers out of this protocol.
 */
#include "param/param_protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "param/protocol_texts.h"

namespace {

struct RequestCase {
    const char* what;
    ProtocolFrame bytes;
    ParamRequest request;
};

// Literal bytes as they travel on the bus, against the fields they carry.
TEST(ParamProtocol, RequestBytes)
{
    // Byte 0 is the command, byte 1 a one-byte field, bytes 2–3 a 16-bit field and bytes 4–7 a
    // 32-bit field, all big-endian. Terminal input uses the same fields, so "help\n" reads as 'h',
    // 0x656C and 0x700A0000.
    const RequestCase cases[] = {
        {"heartbeat", {0x00, 0, 0, 0, 0, 0, 0, 0}, {ParamCommand::Heartbeat, 0, 0, 0}},
        {"table read of 0x1234 bytes of shorts at 0x00011000",
         {0x01, 0x02, 0x12, 0x34, 0x00, 0x01, 0x10, 0x00},
         {ParamCommand::TableRead, 2, 0x1234, 0x00011000}},
        {"write 0x6B2D to parameter 25",
         {0x03, 0, 0x00, 0x19, 0, 0, 0x6B, 0x2D},
         {ParamCommand::WriteParameter, 0, 25, 0x6B2D}},
        {"write the reset value to 0x40FF",
         {0x03, 0, 0x40, 0xFF, 0x0F, 0x5F, 0x38, 0x68},
         {ParamCommand::WriteParameter, 0, kParamResetCommand, kResetValueReset}},
        {"read parameter 20", {0x04, 0, 0x00, 0x14, 0, 0, 0, 0}, {ParamCommand::ReadParameter, 0, 20, 0}},
        {"read with every bit of the fields set",
         {0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {ParamCommand::ReadParameter, 0xFF, 0xFFFF, 0xFFFFFFFF}},
        {"terminal input",
         {0x08, 'h', 'e', 'l', 'p', '\n', 0, 0},
         {ParamCommand::TerminalInput, 'h', 0x656C, 0x700A0000}},
    };
    // Encoding the fields must give the bytes, and decoding the bytes must give the fields back.
    for (const RequestCase& c : cases) {
        EXPECT_EQ(EncodeParamRequest(c.request), c.bytes) << c.what;
        EXPECT_EQ(DecodeParamRequest(c.bytes), c.request) << c.what;
    }
}

struct AnswerCase {
    const char* what;
    ProtocolFrame bytes;
    ParamAnswer answer;
};

TEST(ParamProtocol, AnswerBytes)
{
    // Table data carries a 16-bit offset and five bytes. A parameter value carries its index in
    // bytes 2–3 and its value in bytes 4–7. A greeting carries two 16-bit numbers in bytes 4–7. A
    // status (0xF0) carries its code in bytes 2–3 and a stored value in bytes 4–7. A trap (0xFF)
    // carries its code in byte 1 and its information in bytes 2–3.
    const AnswerCase cases[] = {
        {"table data at offset 0x1005",
         {0x81, 0x10, 0x05, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5},
         TableData{0x1005, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5}}},
        {"value of parameter 0x0110", {0x84, 0, 0x01, 0x10, 0xDE, 0xAD, 0xBE, 0xEF}, ParameterValue{0x110, 0xDEADBEEF}},
        {"terminal text", {0x88, 'o', 'k', '\n', 0, 0, 0, 0}, TerminalText{{'o', 'k', '\n', 0, 0, 0, 0}}},
        {"greeting of 0x101 to master 0x100", {0x89, 0xA5, 0xA5, 0xA5, 0x01, 0x01, 0x01, 0x00}, Greeting{0x101, 0x100}},
        {"status Command OK", {0xF0, 0, 0x00, 0x00, 0, 0, 0, 0}, StatusReport{0, 0}},
        {"status 17 with the stored value 42", {0xF0, 0, 0x00, 0x11, 0, 0, 0, 42}, StatusReport{17, 42}},
        {"status code above the table", {0xF0, 0, 0x12, 0x34, 0, 0, 0, 0}, StatusReport{0x1234, 0}},
        {"trap 0x20 with information 0x1234", {0xFF, 0x20, 0x12, 0x34, 0, 0, 0, 0}, TrapReport{0x20, 0x1234}},
    };
    for (const AnswerCase& c : cases) {
        EXPECT_EQ(EncodeParamAnswer(c.answer), c.bytes) << c.what;
        EXPECT_EQ(DecodeParamAnswer(c.bytes), c.answer) << c.what;
    }
    // OutOfRange is sent as code 0x10, which is 16, the code whose text is "Parameter data out of
    // range" below.
    EXPECT_EQ(EncodeStatus(ParamStatusCode::OutOfRange, 7), (ProtocolFrame{0xF0, 0, 0, 0x10, 0, 0, 0, 7}));
}

TEST(ParamProtocol, RefusesFramesThatAreNoneOfItsOwn)
{
    const ProtocolFrame read{0x04, 0, 0, 5, 0, 0, 0, 0};
    const ProtocolFrame value{0x84, 0, 0, 5, 0, 0, 0, 1};
    // Answers and requests are always eight bytes long.
    EXPECT_FALSE(DecodeParamRequest(std::span(read).first(7)));
    EXPECT_FALSE(DecodeParamAnswer(std::span(value).first(7)));
    EXPECT_FALSE(DecodeParamAnswer(std::span<const uint8_t>()));
    // Unknown first bytes: flash commands and answers, and codes nobody sends.
    for (const uint8_t first : {0x02, 0x05, 0x60, 0x7F, 0x80, 0xC0})
        EXPECT_FALSE(DecodeParamRequest(ProtocolFrame{first})) << int(first);
    // Request codes such as 0x00 and 0x04 and unused codes from 0x80 up must not read as answers.
    for (const uint8_t first : {0x00, 0x04, 0x1F, 0x80, 0x82, 0x8A, 0xF1, 0xFE})
        EXPECT_FALSE(DecodeParamAnswer(ProtocolFrame{first})) << int(first);
}

TEST(ParamProtocol, TerminalTextTravelsInFramesOfSevenCharacters)
{
    // Text goes seven characters to a frame after the 0x08 input or 0x88 output byte, and the last
    // frame is zero-padded. Eight characters therefore need two frames, and empty output needs
    // none.
    const std::vector<ProtocolFrame> input = EncodeTerminalInput("version\n");
    ASSERT_EQ(input.size(), 2u);
    EXPECT_EQ(input[0], (ProtocolFrame{0x08, 'v', 'e', 'r', 's', 'i', 'o', 'n'}));
    EXPECT_EQ(input[1], (ProtocolFrame{0x08, '\n', 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(EncodeTerminalOutput("abcdefg"), (std::vector<ProtocolFrame>{{0x88, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}}));
    EXPECT_TRUE(EncodeTerminalOutput("").empty());
    EXPECT_EQ(EncodeTerminalClear(), (ProtocolFrame{0x88, 0x1B, 0x5B, 0x32, 0x4A, 0, 0, 0}));

    EXPECT_EQ(TerminalFrameText(input[0]), "version");
    EXPECT_EQ(TerminalFrameText(input[1]), "\n");
    // TerminalFrameText stops at the first zero byte, so 'b' after it is dropped.
    EXPECT_EQ(TerminalFrameText(ProtocolFrame{0x88, 'a', 0, 'b'}), "a");
}

TEST(ParamProtocol, StatusAndTrapTexts)
{
    // Codes 0 to 6 and 16 to 17 have their own texts. The gap from 7 to 15 gives "<unknown>", and
    // every code from 18 up gives "unknown".
    const struct {
        uint16_t code;
        std::string text;
    } statuses[] = {
        {0, "Command OK"},
        {1, "Invalid Command"},
        {2, "Abort operation"},
        {3, "Out of Sync"},
        {4, "No Access"},
        {5, "Invalid Access Type"},
        {6, "Invalid Address"},
        {7, "<unknown>"},
        {15, "<unknown>"},
        {16, "Parameter data out of range"},
        {17, "Parameter data were changed"},
        {18, "unknown"},  // "STAT: unknown (%d)" from here on
        {0xFFFF, "unknown"},
    };
    for (const auto& s : statuses)
        EXPECT_EQ(CanDbgStatusText(s.code), s.text) << s.code;

    // Trap codes 0 to 14 are named, and every code from 15 up gives "<unknown>".
    const struct {
        uint8_t code;
        std::string text;
    } traps[] = {
        {0, "E_OK"},
        {1, "E_OS_ACCESS"},
        {7, "E_OS_STATUE"},
        {13, "E_OS_SYS_ALARM_MANAGEMENT"},
        {14, "E_OS_SYS_WARNING"},
        {15, "<unknown>"},
        {16, "<unknown>"},
        {0x20, "<unknown>"},
        {0xFF, "<unknown>"},
    };
    for (const auto& t : traps)
        EXPECT_EQ(OsekTrapText(t.code), t.text) << int(t.code);
}

}  // namespace
