// What the device's answers do to the outstanding request, and the texts
// they leave.
#include "param/param_requests.h"

#include <gtest/gtest.h>

namespace {

// The given bytes fill the frame from its start and every later position stays zero, so short
// lists such as the status cases need no padding.
ProtocolFrame Bytes(std::initializer_list<uint8_t> bytes)
{
    ProtocolFrame frame{};
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return frame;
}

class ParamRequests : public ::testing::Test {
protected:
    // Both requests start idle, so nothing waits unless a test begins it; the test of answers
    // without a waiting request relies on this.
    void SetUp() override
    {
        stActualParam.state = PARAM_STATE_IDLE;
        stCurrentTable.state = PARAM_STATE_IDLE;
    }
    // Begins a parameter request for the number with value 0, so a case expecting 0 shows that the
    // answer wrote no value; cases that end nothing expect the state still waiting afterwards.
    void Request(int number)
    {
        BeginRequest(stActualParam, [&](ActualParam& request) {
            request.nr = number;
            request.value = 0;
        });
    }
    // Begins a table read of count elements of code bytes each with nothing received yet; 3 and 4,
    // for example, ask for 12 bytes.
    void ReadTable(int count, int code)
    {
        BeginRequest(stCurrentTable, [&](CurrentTable& table) {
            table.elementCount = count;
            table.elementCode = code;
            table.bytesReceived = 0;
        });
    }
};

TEST_F(ParamRequests, AnswersEndTheWaitingRequestByTheirKind)
{
    // Each case gives the frame, the state and value the request is left with, the wait result for
    // that state (or -1 where the request keeps waiting), and the expected info text.
    const struct {
        const char* name;
        ProtocolFrame frame;
        int state;
        int32_t value;
        int result;
        const char* info;
    } cases[] = {
        {"value of the number asked", Bytes({0x84, 0, 0x00, 0x14, 0, 0, 0, 3}), PARAM_STATE_COMPLETE, 3, WAIT_PARAM_OK,
         ""},
        {"value of another number", Bytes({0x84, 0, 0x00, 0x13, 0, 0, 0, 3}), PARAM_STATE_WAITING, 0, -1, ""},
        {"write done", Bytes({0xF0, 0, 0, 0, 0, 0, 0, 0}), PARAM_STATE_COMPLETE, 0, WAIT_PARAM_OK,
         "STAT: Command OK (0)\n"},
        {"no access", Bytes({0xF0, 0, 0, 4, 0, 0, 0, 0}), PARAM_STATE_NO_ACCESS, 0, WAIT_PARAM_NO_ACCESS,
         "STAT: No Access (4)\n"},
        {"out of range", Bytes({0xF0, 0, 0, 16, 0, 0, 0, 0}), PARAM_STATE_OUT_OF_RANGE, 0, WAIT_PARAM_OUT_OF_RANGE,
         "STAT: Parameter data out of range (16)\n"},
        {"changed by the device", Bytes({0xF0, 0, 0, 17, 0, 0, 0, 42}), PARAM_STATE_VALUE_CHANGED, 42,
         WAIT_PARAM_CHANGED, "STAT: Parameter data were changed (17)\n"},
        {"status that ends nothing", Bytes({0xF0, 0, 0, 3, 0, 0, 0, 0}), PARAM_STATE_WAITING, 0, -1,
         "STAT: Out of Sync (3)\n"},
        {"status without text", Bytes({0xF0, 0, 0, 9, 0, 0, 0, 0}), PARAM_STATE_WAITING, 0, -1,
         "STAT: <unknown> (9)\n"},
        {"status beyond the table", Bytes({0xF0, 0, 0x01, 0x00, 0, 0, 0, 0}), PARAM_STATE_WAITING, 0, -1,
         "STAT: unknown (256)\n"},
        {"greeting", Bytes({0x89, 0xA5, 0xA5, 0xA5, 0x01, 0x01, 0x01, 0x00}), PARAM_STATE_HELLO, 0, WAIT_PARAM_OK,
         "HELLO: ECU-ID 0x101 - Master-ID 0x100\n"},
        {"trap of a high code", Bytes({0xFF, 0x20, 0x12, 0x34, 0, 0, 0, 0}), PARAM_STATE_WAITING, 0, -1,
         "TRAP: <unknown> (0x20) - (0x1234)\n"},
        {"trap", Bytes({0xFF, 0x01, 0x00, 0x07, 0, 0, 0, 0}), PARAM_STATE_WAITING, 0, -1,
         "TRAP: E_OS_ACCESS (0x01) - (0x0007)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Number 20 is 0x00 0x14, as in bytes 2 and 3 of the first value answer; the answer with
        // 0x13 there, number 19, leaves the request waiting with value 0.
        Request(20);
        const ParamAnswerEffects effects = HandleParamAnswer(c.frame);
        EXPECT_EQ(RequestState(stActualParam), c.state);
        EXPECT_EQ(stActualParam.value.load(), c.value);
        // The wait result is checked only for the states that end the request.
        if (c.result >= 0) {
            EXPECT_EQ(ParamWaitResult(c.state), c.result);
        }
        // Status, greeting and trap frames set the text whether or not they end the request, and
        // value answers leave it empty; status 0x01 0x00 reads as 1 * 256 + 0 = 256, beyond the
        // text table, and is worded differently from code 9, which has no text.
        EXPECT_EQ(effects.info, c.info);
    }
}

TEST_F(ParamRequests, AnswersWithoutAWaitingRequestStillReportButChangeNothing)
{
    // A status of 17 with no request waiting still gives its text, but the idle request is not
    // moved to a changed state.
    const ParamAnswerEffects effects = HandleParamAnswer(Bytes({0xF0, 0, 0, 17, 0, 0, 0, 42}));
    EXPECT_EQ(effects.info, "STAT: Parameter data were changed (17)\n");
    EXPECT_EQ(RequestState(stActualParam), PARAM_STATE_IDLE);
}

TEST_F(ParamRequests, TableDataArriveInOrderAndAGapEndsTheRead)
{
    // Each 0x81 frame carries an offset in bytes 1 and 2 and five data bytes, so the frame at
    // offset 0 brings 5 of the 12 bytes.
    ReadTable(3, 4);  // 12 bytes
    HandleParamAnswer(Bytes({0x81, 0, 0, 1, 2, 3, 4, 5}));
    HandleParamAnswer(Bytes({0x81, 0, 0, 1, 2, 3, 4, 5}));  // the same offset again is accepted
    // Progress is whole percent rounded down: 5 * 100 / 12 is 41.67, so 41, which shows the
    // repeated frame at offset 0 did not add its bytes again.
    EXPECT_EQ(TableProgress(), 41);
    // Offset 5 continues where the first frame ended, giving 10 of 12 bytes, so the read still
    // waits.
    HandleParamAnswer(Bytes({0x81, 0, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(RequestState(stCurrentTable), PARAM_STATE_WAITING);
    // Offset 10 with five bytes covers the last two, which completes the read; data[11] holds that
    // frame's second data byte, 12.
    HandleParamAnswer(Bytes({0x81, 0, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(RequestState(stCurrentTable), PARAM_STATE_COMPLETE);
    EXPECT_EQ(stCurrentTable.data[11], 12);
    EXPECT_EQ(TableWaitResult(PARAM_STATE_COMPLETE), WAIT_TABLE_OK);

    ReadTable(20, 1);
    HandleParamAnswer(Bytes({0x81, 0, 0, 1, 2, 3, 4, 5}));
    // After 5 bytes the next offset expected is 5; offset 10 leaves a gap, and the read ends as
    // out of order rather than waiting for the missing bytes.
    HandleParamAnswer(Bytes({0x81, 0, 10, 1, 2, 3, 4, 5}));
    EXPECT_EQ(RequestState(stCurrentTable), PARAM_STATE_OUT_OF_ORDER);
    EXPECT_EQ(TableWaitResult(PARAM_STATE_OUT_OF_ORDER), WAIT_TABLE_OUT_OF_ORDER);

    ReadTable(20, 1);
    // A no-access status ends a table read as it ends a parameter request, and it maps to the
    // table's own wait result.
    HandleParamAnswer(Bytes({0xF0, 0, 0, 4, 0, 0, 0, 0}));
    EXPECT_EQ(RequestState(stCurrentTable), PARAM_STATE_NO_ACCESS);
    EXPECT_EQ(TableWaitResult(PARAM_STATE_NO_ACCESS), WAIT_TABLE_NO_ACCESS);
}

TEST_F(ParamRequests, ATableReadOfNoBytesHasNoProgress)
{
    // A zero count or a zero element size both mean no bytes to read, and progress is 0 in either
    // case.
    ReadTable(0, 4);
    EXPECT_FALSE(TableProgress());
    ReadTable(8, 0);
    EXPECT_FALSE(TableProgress());
}

TEST_F(ParamRequests, TerminalTextAndTheClearScreenSequence)
{
    const struct {
        const char* name;
        ProtocolFrame frame;
        bool clear;
        const char* text;
    } cases[] = {
        {"text", Bytes({0x88, 'h', 'e', 'l', 'l', 'o', 0, 0}), false, "hello"},
        {"seven characters", Bytes({0x88, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}), false, "abcdefg"},
        {"clear after a letter", Bytes({0x88, 'A', 0x1B, '[', '2', 'J', 'B', 'C'}), true, "BC"},
        {"clear first", Bytes({0x88, 0x1B, '[', '2', 'J', 'x', 0, 0}), true, "x"},
        {"clear at byte 4", Bytes({0x88, 'a', 'b', 'c', 0x1B, '[', '2', 'J'}), true, ""},
        {"sequence cut short", Bytes({0x88, 'a', 'b', 'c', 'd', 0x1B, '[', '2'}), false, "abcd\x1B[2"},
    };
    // 0x88 frames carry up to seven characters in bytes 1 to 7, and a zero byte ends the text
    // early; a complete ESC [2J requests a clear and drops itself and all text before it, a
    // sequence cut off by the frame end stays as plain text, and no terminal frame sets info.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParamAnswerEffects effects = HandleParamAnswer(c.frame);
        EXPECT_EQ(effects.clearTerminal, c.clear);
        EXPECT_EQ(effects.terminalText, c.text);
        EXPECT_EQ(effects.info, "");
    }
}

}  // namespace
