// Parameter lists and debug parameters.
#include "loader_fixture.h"

#include "device/device_model.h"

namespace {
using ParamsTest = LoaderTest;

std::string Param(const std::string& children)
{
    return "<param>" + children + "</param>";
}

// Builds one list entry with its name and a paramlist holding the given params.
std::string ParamList(const std::string& name, const std::string& params)
{
    return "<paramlistlistdesc><name>" + name + "</name><paramlist>" + params + "</paramlist></paramlistlistdesc>";
}

TEST_F(ParamsTest, RejectedParametersKeepTheirSlot)
{
    // Seven params and one unknown <note>. Every child, the unknown one included, takes a slot,
    // which is why eight slots are expected.
    const std::string params =
        Param("<name>ok</name><nr>65534</nr>") + Param("<name>too big</name><comment>c\n1</comment><nr>65535</nr>") +
        Param("<name>negative</name><nr>-1</nr>") + Param("<name>no number</name><nr>x</nr>") +
        Param("<name>missing</name>") + Param(R"(<name>bad type</name><nr>7</nr><type type="DOUBLE"/>)") +
        Param(R"(<name>bad mask</name><nr>8</nr><acl_mask mask="X"/>)") +
        "<note><name>not a param</name><nr>9</nr></note>";
    ASSERT_EQ(LoadBody("<paramlistlist>" + ParamList("L", params) + "</paramlistlist>"), 0);

    ASSERT_EQ(model.paramLists.size(), 1u);
    const auto& slots = model.paramLists[0].params;
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_TRUE(IsValidParamSlot(slots[0]));
    // 65534 is the highest number accepted. 65535, -1, a non-number and a missing number are all
    // rejected.
    EXPECT_EQ(slots[0].nr, 65534);
    for (size_t i = 1; i < slots.size(); ++i)
        EXPECT_FALSE(IsValidParamSlot(slots[i])) << slots[i].name;
    // Name and comment are kept for a rejected slot.
    EXPECT_EQ(slots[1].name, "too big");
    // The comment of a rejected slot still has its whitespace reduced.
    EXPECT_EQ(slots[1].comment, "c 1");
    // Only a bad type and a bad mask are reported here, without the offending value; the rejected
    // numbers are dropped silently.
    EXPECT_EQ(debugOutput,
              "ADD Custom Parameter: Invalid type\n"
              "ADD Custom Parameter: Invalid access Mask\n"
              "unknown Tag <note>\n");
}

TEST_F(ParamsTest, ReadsTypesAccessAndScaling)
{
    struct Case {
        const char* children;
        int type;
        int access;
        double offset;
        double scale;
    };
    // Without type or acl_mask a param is UINT_HEX with read access. Offset and scale stay 0
    // unless both parse as numbers, so "1,5" and "big" leave 0 without failing the load.
    const Case cases[] = {
        {"", DisplayType::UINT_HEX, kAccessRead, 0.0, 0.0},
        {R"(<type type="UINT_DEZ"/><acl_mask mask="W"/>)", 1, kAccessWrite, 0.0, 0.0},
        {R"(<type type="INT_DEZ"/><acl_mask mask="RW"/>)", 2, kAccessRead | kAccessWrite, 0.0, 0.0},
        {R"(<type type="POINTER"/><acl_mask mask="R"/>)", 3, kAccessRead, 0.0, 0.0},
        {R"(<type type="UINT_BIN"/>)", 4, kAccessRead, 0.0, 0.0},
        {R"(<type type="CONV_FLOAT"/><offset>-40</offset><scale>0.1</scale>)", 10, kAccessRead, -40.0, 0.1},
        {R"(<type type="FLOAT"/><offset>1,5</offset><scale>big</scale>)", 11, kAccessRead, 0.0, 0.0},
        {R"(<type type="TIMESTAMP"/>)", DisplayType::TIMESTAMP, kAccessRead, 0.0, 0.0},
    };
    std::string params;
    for (const Case& c : cases)
        params += Param(std::string("<nr>1</nr>") + c.children);
    ASSERT_EQ(LoadBody("<paramlistlist>" + ParamList("L", params) + "</paramlistlist>"), 0);

    const auto& slots = model.paramLists.at(0).params;
    ASSERT_EQ(slots.size(), std::size(cases));
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(cases[i].children);
        EXPECT_EQ(slots[i].type, cases[i].type);
        EXPECT_EQ(slots[i].access, cases[i].access);
        EXPECT_DOUBLE_EQ(slots[i].offset, cases[i].offset);
        EXPECT_DOUBLE_EQ(slots[i].scale, cases[i].scale);
    }
}

TEST_F(ParamsTest, ListsWithoutParamlistKeepTheirSlotButAreNotOffered)
{
    // Four children: First; Empty, which has no paramlist; the unknown <whatever/>, which still
    // takes slot 2 with an empty name; and Third, whose paramlist is empty.
    ASSERT_EQ(LoadBody("<paramlistlist>" + ParamList("First", Param("<nr>1</nr>")) +
                       "<paramlistlistdesc><name>Empty</name><comment> x\t\ty </comment></paramlistlistdesc>"
                       "<whatever/>" +
                       ParamList("Third", "") + "</paramlistlist>"),
              0);
    ASSERT_EQ(model.NumParamLists(), 4);
    EXPECT_EQ(model.paramLists[1].name, "Empty");
    EXPECT_EQ(model.paramLists[1].comment, "x y");
    EXPECT_TRUE(model.paramLists[1].params.empty());
    EXPECT_EQ(model.paramLists[2].name, "");
    // The list choice starts with "---" at -1 and then offers each list that had a paramlist under
    // its slot index. Slots 1 and 2 are skipped, while Third is offered although it holds no
    // params.
    const std::vector<IntValueItem> expected = {{"---", -1}, {"First", 0}, {"Third", 3}};
    EXPECT_EQ(ui.parList, expected);
}

TEST_F(ParamsTest, CutsNamesAndComments)
{
    const std::string longText(1000, 'n');
    ASSERT_EQ(LoadBody("<paramlistlist>" +
                       ParamList(longText,
                                 Param("<name>" + longText + "</name><comment>" + longText + "</comment><nr>1</nr>")) +
                       "</paramlistlist>"),
              0);
    // Names and comments longer than their limits are cut to exactly the limit.
    EXPECT_EQ(model.paramLists[0].name.size(), kListNameMax);
    EXPECT_EQ(model.paramLists[0].params[0].name.size(), kParamNameMax);
    EXPECT_EQ(model.paramLists[0].params[0].comment.size(), kCommentMax);
}

TEST_F(ParamsTest, DebugParametersBecomeRingItems)
{
    ASSERT_EQ(LoadBody("<debugparamlist>" +
                       Param(R"(<name>temp</name><nr>0x110</nr><type type="CONV_FLOAT"/>)"
                             R"(<acl_mask mask="RW"/><offset>-40</offset><scale>0.1</scale>)") +
                       Param(R"(<name>stamp</name><nr>9</nr><type type="TIMESTAMP"/>)") +
                       Param(R"(<name>bad type</name><nr>9</nr><type type="REAL"/>)") +
                       Param(R"(<name>bad mask</name><nr>9</nr><acl_mask mask="rw"/>)") +
                       Param("<name>bad nr</name><nr>65535</nr>") + "<note/>" + "</debugparamlist>"),
              0);
    // "---" with "empty" comes first. Each valid param is written as nr; type; access; offset;
    // scale, so 0x110 shows as 272, CONV_FLOAT as 10 and RW as 3. The three invalid params get no
    // item.
    const std::vector<TextValueItem> expected = {
        {"---", "empty"},
        {"temp", "272; 10; 3; -40.000000; 0.100000"},
        {"stamp", "9; 3; 1; 0.000000; 0.000000"},
    };
    EXPECT_EQ(ui.custParList, expected);
    // In the debug list the messages also show the rejected value in brackets, and the number
    // 65535 is dropped without a message.
    EXPECT_EQ(debugOutput,
              "ADD Custom Parameter: Invalid type (REAL)\n"
              "ADD Custom Parameter: Invalid access Mask (rw)\n"
              "unknown Tag <note>\n");
}

TEST_F(ParamsTest, ValuesWrittenByTheExportToolAreIgnored)
{
    // value and valueHex are skipped without an unknown-tag message, and the nr that follows them
    // is still read.
    ASSERT_EQ(LoadBody("<paramlistlist>" +
                       ParamList("L", Param("<name>p</name><value>12</value><nr>4</nr>"
                                            "<valueHex>0x0000000C</valueHex>")) +
                       "</paramlistlist>"),
              0);
    EXPECT_EQ(model.paramLists[0].params[0].nr, 4);
    EXPECT_EQ(debugOutput, "");
}
}  // namespace
