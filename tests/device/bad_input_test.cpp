// Files that are no description, and descriptions with wrong content.
#include "loader_fixture.h"

#include "device/device_model.h"

namespace {
using BadInputTest = LoaderTest;

TEST_F(BadInputTest, UnloadableFilesFailWithTheirPath)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // The binary text is built with an explicit length of 6, so its embedded zero byte stays in
    // the string instead of ending it.
    const Case cases[] = {
        {"empty.xml", ""},
        {"blanks.xml", " \n\t "},
        {"plain.xml", "this is not xml"},
        {"binary.xml", std::string("\x00\xFF\xFE\x01<\x02", 6)},
        {"truncated.xml", "<cviconfig><header><device>D"},
        {"declaration.xml", "<?xml version=\"1.0\"?>"},
        {"mismatched.xml", "<cviconfig></header>"},
    };
    // Each unreadable text fails with 1 and logs exactly one line, and that line names the path.
    for (const Case& c : cases) {
        debugOutput.clear();
        const std::string path = WriteTempFile(c.name, c.text);
        EXPECT_EQ(LoadFile(path), 1) << c.name;
        EXPECT_EQ(debugOutput, "Could not open xml file (" + path + ")\n");
    }
    // Paths that name no readable description: a missing file, an empty name under the temp path,
    // a device file, and an empty path.
    for (const std::string& path :
         {TempPath("missing.xml").string(), TempPath("").string(), std::string("/dev/zero"), std::string("")}) {
        debugOutput.clear();
        EXPECT_EQ(LoadFile(path), 1) << path;
        EXPECT_EQ(debugOutput, "Could not open xml file (" + path + ")\n");
    }
    // After all these failures the model and the UI are still empty. The placeholder entry that a
    // successful load adds to custParList never appears.
    EXPECT_EQ(model.xmlTitle, "");
    EXPECT_TRUE(ui.custParList.empty());
}

// Unknown root name, stray text, unknown children and values that do not parse are skipped one by
// one, and the load still returns 0 with everything that is recognizable.
TEST_F(BadInputTest, WrongContentEverywhereIsSkipped)
{
    ASSERT_EQ(LoadText("<anyroot>loose text"
                       "<header>text<device><b>Bold</b> name</device>"
                       "<componentlist>plain text<component><x/></component></componentlist>"
                       "<canconfig>junk<rxid><v>0x101</v></rxid><baudrate>500KBit</baudrate></canconfig>"
                       "<password>secret</password></header>"
                       "<debugparamlist>text<param/><param><nr/></param></debugparamlist>"
                       "<paramlistlist>text<paramlistlistdesc><paramlist>x<param><nr>1<x/>2</nr></param>"
                       "</paramlist></paramlistlistdesc></paramlistlist>"
                       "<errorlist><errordesc>t</errordesc><catdesc/></errorlist>"
                       "<tablelist><tabledesc/></tablelist>"
                       "<canmsglist>t<canmsg>u<signal/></canmsg></canmsglist>"
                       "</anyroot>"),
              0);
    EXPECT_EQ(model.xmlTitle, "Bold name");
    // Element text includes the text of nested elements.
    EXPECT_EQ(ui.canConfig.rxId(), 0x101u);
    // "500KBit" is not a recognized rate, so the baudrate stays unset.
    EXPECT_FALSE(ui.canConfig.baudrate().has_value());
    // A component with only an unknown child makes no control visible.
    EXPECT_TRUE(ui.visibleControls.empty());
    // Only the placeholder entry: an empty param and one with an empty nr add nothing.
    EXPECT_EQ(ui.custParList.size(), 1u);
    ASSERT_EQ(model.paramLists.size(), 1u);
    ASSERT_EQ(model.paramLists[0].params.size(), 1u);
    // The text of nr is "1", then the empty x element, then "2", which concatenates to 12.
    EXPECT_EQ(model.paramLists[0].params[0].nr, 12);
    // An errordesc without errorid and a catdesc without category add no error text.
    EXPECT_TRUE(ui.errMsg.empty());
    // Only the placeholder: an empty tabledesc is dropped.
    EXPECT_EQ(ui.custAddrList.size(), 1u);
    // The single canmsg plus the CAN-Status group that always closes the list.
    ASSERT_EQ(model.NumCanMessages(), 2);
    // The empty signal element still adds one signal, with default values.
    EXPECT_EQ(model.mdfGroups[0].signals.size(), 1u);
}

TEST_F(BadInputTest, CommentsInstructionsAndCdataAreHandledAsText)
{
    // The comment and the processing instruction sit where list entries would go.
    ASSERT_EQ(LoadText("<?xml version=\"1.0\"?><!-- top --><cviconfig><?pi data?>"
                       "<header><!-- c --><device><![CDATA[A<B>]]> &amp; C</device></header>"
                       "<paramlistlist><!-- not a slot --><paramlistlistdesc><paramlist>"
                       "<!-- not a slot --><param><nr>3</nr></param></paramlist></paramlistlistdesc>"
                       "</paramlistlist></cviconfig>"),
              0);
    // The CDATA content is taken literally, and &amp; is decoded to &.
    EXPECT_EQ(model.xmlTitle, "A<B> & C");
    // Comments inside lists do not count as entries.
    ASSERT_EQ(model.NumParamLists(), 1);
    EXPECT_EQ(model.paramLists[0].params.size(), 1u);
    // Comments, instructions and CDATA produce no diagnostics.
    EXPECT_EQ(debugOutput, "");
}

TEST_F(BadInputTest, Latin1DescriptionsAreReadAsUtf8)
{
    // The declared Latin-1 encoding is honoured: the single non-ASCII byte becomes its two-byte
    // UTF-8 sequence.
    ASSERT_EQ(LoadText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                       "<cviconfig><header><device>Pumpe \xDC"
                       "ber</device></header></cviconfig>"),
              0);
    EXPECT_EQ(model.xmlTitle,
              "Pumpe \xC3\x9C"
              "ber");
}

TEST_F(BadInputTest, HugeAndDeepElementsAreCut)
{
    // 100000 levels of nesting must still load; their joined text of 100000 'x' is cut to
    // kXmlTitleMax.
    const int depth = 100000;
    std::string nested;
    for (int i = 0; i < depth; ++i)
        nested += "<d>x";
    for (int i = 0; i < depth; ++i)
        nested += "</d>";
    // A tag name of 1 << 20 (1048576) characters.
    const std::string hugeName(1 << 20, 'N');
    ASSERT_EQ(LoadBody("<header><device>" + nested + "</device><comment>" + std::string(1 << 20, ' ') +
                       "</comment></header><" + hugeName + "/>"),
              0);
    EXPECT_EQ(model.xmlTitle, std::string(kXmlTitleMax, 'x'));
    // A comment of 1 MiB of spaces leaves nothing after the label.
    EXPECT_EQ(model.infoString, "\nComment: ");
    // The unknown tag is named, cut to a text value.
    EXPECT_EQ(debugOutput, "unknown Tag <" + std::string(kTextValueMax, 'N') + ">\n");
}

TEST_F(BadInputTest, ManyParametersLoadInDocumentOrder)
{
    // 20000 parameters in one list are all kept. The last one is checked by index, to confirm that
    // document order is kept.
    const int count = 20000;
    std::string params;
    for (int i = 0; i < count; ++i)
        params += "<param><name>p" + std::to_string(i) + "</name><nr>" + std::to_string(i) + "</nr></param>";
    ASSERT_EQ(LoadBody("<paramlistlist><paramlistlistdesc><name>Big</name><paramlist>" + params +
                       "</paramlist></paramlistlistdesc></paramlistlist>"),
              0);
    const auto& slots = model.paramLists.at(0).params;
    ASSERT_EQ(slots.size(), static_cast<size_t>(count));
    EXPECT_EQ(slots[19999].name, "p19999");
    EXPECT_EQ(slots[19999].nr, 19999);
}
// Each case puts unknown children at a different level. Each unknown child logs one line, in
// document order.
TEST_F(BadInputTest, UnknownChildElementsAreReportedAtEveryLevel)
{
    struct Case {
        const char* body;
        const char* tag;
    };
    const Case cases[] = {
        {"<paramlistlist><paramlistlistdesc><name>L</name><owner/><paramlist>"
         "<param><nr>1</nr><units/></param></paramlist></paramlistlistdesc></paramlistlist>",
         "unknown Tag <owner>\nunknown Tag <units>\n"},
        {"<debugparamlist><param><nr>1</nr><min>0</min></param></debugparamlist>", "unknown Tag <min>\n"},
        {R"(<errorlist><errordesc><errorid level="info" category="0">1</errorid><hint/>)"
         "<errorstring>e</errorstring></errordesc></errorlist>",
         "unknown Tag <hint>\n"},
        {R"(<tablelist><tabledesc><name>T</name><address>1</address><size>2</size><tabletype type="CHAR"/>)"
         "<count>3</count></tabledesc></tablelist>",
         "unknown Tag <count>\n"},
        {"<canmsglist><canmsg><signal><name>s</name><min>0</min><max>1</max></signal></canmsg></canmsglist>",
         "unknown Tag <min>\nunknown Tag <max>\n"},
    };
    for (const Case& c : cases) {
        debugOutput.clear();
        // Only ui is reset between cases. model.mdfGroups is checked after the loop, and only the
        // last case has a canmsglist.
        ui = {};
        ASSERT_EQ(LoadBody(c.body), 0) << c.body;
        EXPECT_EQ(debugOutput, c.tag) << c.body;
    }
    // The signal of the last case still loads.
    ASSERT_EQ(model.mdfGroups.size(), 2u);
    EXPECT_EQ(model.mdfGroups[0].signals.size(), 1u);
}

TEST_F(BadInputTest, UnknownChildrenDoNotCostTheirEntry)
{
    ASSERT_EQ(LoadBody("<paramlistlist><paramlistlistdesc><x/><paramlist><param><nr>1</nr><y/></param></paramlist>"
                       "</paramlistlistdesc></paramlistlist>"
                       R"(<errorlist><errordesc><errorid level="info" category="0">1</errorid><z/>)"
                       "<errorstring>e</errorstring></errordesc></errorlist>"
                       R"(<tablelist><tabledesc><name>T</name><address>1</address><size>2</size>)"
                       R"(<tabletype type="CHAR"/><w/></tabledesc></tablelist>)"),
              0);
    ASSERT_EQ(model.paramLists.size(), 1u);
    // The parameter with an unknown child is still a valid slot.
    EXPECT_TRUE(IsValidParamSlot(model.paramLists[0].params.at(0)));
    EXPECT_EQ(ui.errMsg.size(), 1u);
    // The placeholder plus table T.
    EXPECT_EQ(ui.custAddrList.size(), 2u);
    // Lines follow document order, from the list level down to the entry level.
    EXPECT_EQ(debugOutput, "unknown Tag <x>\nunknown Tag <y>\nunknown Tag <z>\nunknown Tag <w>\n");
}
}  // namespace
