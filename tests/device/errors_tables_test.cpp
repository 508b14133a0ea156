// Error texts, category labels and memory tables.
#include "loader_fixture.h"

namespace {
using ErrorsTablesTest = LoaderTest;

// Builds one errordesc. errorid is raw markup and may be empty, which leaves the entry without an
// id.
std::string ErrorDesc(const std::string& errorid, const std::string& text)
{
    return "<errordesc><name>n</name>" + errorid + "<errorstring>" + text + "</errorstring></errordesc>";
}

// The cases show how a code is formed. The level sets the top two bits (debug 0, info 0x4000,
// warning 0x8000, error 0xC000), the category sets bit 8 + category, and these are ORed with the
// number. Example: warning, category 2, number 5 gives 0x8000 | 0x0400 | 5 = 0x8405.
TEST_F(ErrorsTablesTest, ErrorCodesCombineNumberLevelAndCategory)
{
    struct Case {
        const char* attributes;
        const char* id;
        int code;
    };
    const Case cases[] = {
        {R"(level="warning" category="2")", "5", 0x8405},
        {R"(level="debug" category="0")", "0x12", 0x0112},
        {R"(level="info" category="1")", "0", 0x4200},
        {R"(level="error" category="3")", "255", 0xC8FF},
        {R"(level="warning" category="4")", "1", 0x9001},
        {R"(level="error" category="5")", "2", 0xE002},
        // A description may write the whole code; the attributes' bits are then already in it.
        {R"(level="warning" category="2")", "0x8405", 0x8405},
        {R"(level="info" category="0")", "0x100", 0x4100},
        {R"(level="debug" category="5")", "0xFFFF", 0xFFFF},
        {R"(level="info" category="1")", "0x3007", 0x7207},
    };
    std::string body = "<errorlist>";
    for (const Case& c : cases)
        body +=
            ErrorDesc(std::string("<errorid ") + c.attributes + ">" + c.id + "</errorid>", std::string("text ") + c.id);
    ASSERT_EQ(LoadBody(body + "</errorlist>"), 0);

    ASSERT_EQ(ui.errMsg.size(), std::size(cases));
    for (size_t i = 0; i < ui.errMsg.size(); ++i) {
        EXPECT_EQ(ui.errMsg[i].label, std::string("text ") + cases[i].id);
        EXPECT_EQ(ui.errMsg[i].value, cases[i].code) << cases[i].attributes;
    }
    EXPECT_EQ(debugOutput, "");
}

// Each bad entry is skipped. The non-numeric "five" is skipped without a log line, as the expected
// output shows.
TEST_F(ErrorsTablesTest, BadErrorEntriesAreReportedAndSkipped)
{
    ASSERT_EQ(
        LoadBody("<errorlist>" + ErrorDesc("", "no id") +
                 ErrorDesc(R"(<errorid level="info" category="0">five</errorid>)", "no number") +
                 ErrorDesc(R"(<errorid level="fatal" category="0">1</errorid>)", "bad level") +
                 ErrorDesc(R"(<errorid category="0">1</errorid>)", "no level") +
                 ErrorDesc(R"(<errorid level="info" category="6">1</errorid>)", "bad category") +
                 ErrorDesc(R"(<errorid level="info" category="0">0x10000</errorid>)", "too big") +
                 ErrorDesc(R"(<errorid level="info" category="0">-1</errorid>)", "negative") +
                 ErrorDesc(R"(<errorid level="info" category="0">7</errorid>)", "good") + "<warning/></errorlist>"),
        0);
    // Info, category 0, number 7: 0x4000 | 0x0100 | 7.
    const std::vector<IntValueItem> expected = {{"good", 0x4107}};
    EXPECT_EQ(ui.errMsg, expected);
    EXPECT_EQ(debugOutput,
              "Errorlist: Error ID is missing!\n"
              "Invalid Attribute (fatal)\n"
              "Invalid Attribute ()\n"
              "Invalid Attribute (6)\n"
              "Errorlist: Invalid Error ID (0x10000)\n"
              "Errorlist: Invalid Error ID (-1)\n"
              "unknown Tag <warning>\n");
}

// Categories 0 to 5 are accepted and their text is trimmed. Category 7 and a missing attribute are
// each rejected with one line.
TEST_F(ErrorsTablesTest, CategoryDescriptionsLabelTheBoxes)
{
    ASSERT_EQ(LoadBody(R"(<errorlist><catdesc category="0">System</catdesc>)"
                       R"(<catdesc category="5"> Application </catdesc>)"
                       R"(<catdesc category="7">Nothing</catdesc><catdesc>None</catdesc></errorlist>)"),
              0);
    EXPECT_EQ(ui.evCatLabels[0], "System");
    EXPECT_EQ(ui.evCatLabels[5], "Application");
    // Categories without a description keep no label.
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(ui.evCatLabels[i].has_value());
    EXPECT_EQ(debugOutput, "Invalid Attribute (7)\nInvalid Attribute ()\n");
}

// An entry's value reads "type field; address; size; flags". The flags hold 1 when the address is
// a parameter reference (@n) and 2 when the size is one. References must lie in 0 to 65534.
TEST_F(ErrorsTablesTest, TablesTakeNumbersOrParameterReferences)
{
    struct Case {
        const char* address;
        const char* size;
        const char* type;      // nullptr: no tabletype element
        const char* expected;  // nullptr: entry skipped
    };
    const Case cases[] = {
        {"@16", "4", "LONG", "4; 16; 4; 1"},
        {"0x1000", "@17", "SHORT", "2; 4096; 17; 2"},
        {"@0", "@65534", "CHAR", "1; 0; 65534; 3"},
        {"0x20000000", "8", "FLOAT", "20; 536870912; 8; 0"},
        {"@65535", "4", "LONG", nullptr},
        {"@-1", "4", "LONG", nullptr},
        {"@", "4", "LONG", nullptr},
        {"abc", "4", "LONG", nullptr},
        {"16", "", "LONG", nullptr},
        {"16", "4", nullptr, nullptr},
        {"16", "4", "DOUBLE", nullptr},
    };
    std::string body = "<tablelist>";
    // The list always starts with this placeholder entry.
    std::vector<TextValueItem> expected = {{"---", "empty"}};
    for (const Case& c : cases) {
        const std::string name = std::string(c.address) + "/" + c.size;
        body += "<tabledesc><name>" + name + "</name><address>" + c.address + "</address><size>" + c.size + "</size>";
        if (c.type)
            body += std::string(R"(<tabletype type=")") + c.type + R"("/>)";
        body += "</tabledesc>";
        if (c.expected)
            expected.push_back({name, c.expected});
    }
    ASSERT_EQ(LoadBody(body + "</tablelist>"), 0);
    EXPECT_EQ(ui.custAddrList, expected);
    // Only the unknown tabletype is reported. The other skipped entries are dropped without a
    // line.
    EXPECT_EQ(debugOutput, "ADD Perset Entry: Invalid type (DOUBLE)\n");
}
}  // namespace
