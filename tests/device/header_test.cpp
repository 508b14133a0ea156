// Header: device name, information text, components and CAN settings.
#include "loader_fixture.h"

#include "device/device_model.h"

namespace {
using HeaderTest = LoaderTest;

// Wraps the children in a header element; LoadBody then adds the cviconfig root around it.
std::string Header(const std::string& children)
{
    return "<header>" + children + "</header>";
}

TEST_F(HeaderTest, AppendsInfoLinesToTheExistingText)
{
    // The text is preset because LoadFile hands model.infoString to the loader, so the header
    // lines must be appended after "DEDID" rather than replace it.
    model.infoString = "DEDID";
    // Each version, date and comment becomes its own line starting with "\n", in document order.
    // Whitespace runs in a comment shrink to one blank ("a\t\tb\n c" gives "a b c"). A second
    // version tag adds a second line instead of overwriting the first.
    ASSERT_EQ(LoadBody(Header("<version>2.0</version><date>1.1.2024</date>"
                              "<comment>a\t\tb\n c</comment><version>2.1</version>")),
              0);
    EXPECT_EQ(model.infoString, "DEDID\nVersion: 2.0\nDate: 1.1.2024\nComment: a b c\nVersion: 2.1");
    EXPECT_EQ(debugOutput, "");
}

TEST_F(HeaderTest, CutsLongTextsToTheirLimits)
{
    // 5000 characters are longer than every limit checked here, so each value shows its own cut.
    const std::string longText(5000, 'x');
    std::string versions;
    for (int i = 0; i < 5; ++i)
        versions += "<version>" + longText + "</version>";
    // The info text starts empty in this test, so it begins with the first version line; five
    // lines of "\nVersion: " plus 255 characters are more than the cap, so the whole text ends up
    // exactly kInfoStringMax long.
    ASSERT_EQ(LoadBody(Header("<device>" + longText + "</device>" + versions)), 0);
    EXPECT_EQ(model.xmlTitle, std::string(kXmlTitleMax, 'x'));
    EXPECT_EQ(model.infoString.size(), kInfoStringMax);
    EXPECT_EQ(model.infoString.substr(0, 10), "\nVersion: ");
    // Values are read into 255-character texts before they are appended.
    EXPECT_EQ(model.infoString.substr(10, 256), std::string(255, 'x') + "\n");
}

TEST_F(HeaderTest, TextValuesAreCutBetweenCharacters)
{
    std::string umlauts;
    for (int i = 0; i < 200; ++i)
        umlauts += "\xC3\xA4";
    // 200 two-byte umlauts make 400 bytes, so both the title and the version value have to be cut
    // somewhere inside the run.
    ASSERT_EQ(LoadBody(Header("<device>" + umlauts + "</device><version>" + umlauts + "</version>")), 0);
    // The title keeps 62 bytes, that is 31 whole characters, and no half character.
    EXPECT_EQ(model.xmlTitle, umlauts.substr(0, 62));
    // The version value is cut to 254 bytes, not the 255 allowed, because the 255th byte would be
    // the first half of a character.
    EXPECT_EQ(model.infoString, "\nVersion: " + umlauts.substr(0, 254));
}

TEST_F(HeaderTest, ReportsUnknownTagsAndSkipsThem)
{
    // <vendor> is unknown inside the header and <extras/> is unknown at the root. Neither makes
    // the load fail, and the sibling <device> after <vendor> is still read.
    ASSERT_EQ(LoadBody(Header("<vendor>ACME</vendor><device>D1</device>") + "<extras/>"), 0);
    EXPECT_EQ(model.xmlTitle, "D1");
    // Each unknown tag is reported once, in document order, as "unknown Tag <name>" through the
    // debug sink.
    EXPECT_EQ(debugOutput, "unknown Tag <vendor>\nunknown Tag <extras>\n");
}

TEST_F(HeaderTest, ComponentsShowTheControlsOfTheirAccess)
{
    struct Case {
        const char* element;
        std::set<std::string> controls;
    };
    const Case cases[] = {
        {R"(<component visible="true" access="read-only">SW-VER</component>)", {"PARAM_SW", "GET_PARAM_SW"}},
        {R"(<component visible="true" access="write-only">SW-VER</component>)", {}},
        {R"(<component visible="true" access="write-only">PROD_DATE</component>)",
         {"PROD_DAT_D", "PROD_DAT_M", "PROD_DAT_Y", "PROD_DAT_SET"}},
        {R"(<component visible="true" access="read-write">SER_NUM</component>)",
         {"SR_NUM", "SR_NUM_GET", "SR_NUM_SET"}},
        // Without access, or with an unknown one, a component is read-only.
        {R"(<component visible="true">SER_NUM</component>)", {"SR_NUM", "SR_NUM_GET"}},
        {R"(<component visible="true" access="all">IDENT</component>)", {"GET_IDENT"}},
        {R"(<component visible="true" access="read-write">EV_LOG</component>)",
         {"EV_CAT0", "EV_CAT1", "EV_CAT2", "EV_CAT3", "EV_CAT4", "EV_CAT5", "EV_LEVEL", "GET_ERROR", "GET_EV_CONFIG",
          "SET_EV_CONFIG"}},
        {R"(<component visible="true">RESET</component>)", {"RESET"}},
        {R"(<component visible="true">UPDATE_RESET</component>)", {"UPDATE_RESET"}},
        {"<component visible=\"true\">  UPDATE_FW\n  </component>", {"UPDATE_FW"}},
        // Only "true" makes a component visible; tags are case-sensitive.
        {R"(<component visible="TRUE">RESET</component>)", {}},
        {R"(<component>RESET</component>)", {}},
        {R"(<component visible="true">reset</component>)", {}},
        {R"(<component visible="true">NO_SUCH_THING</component>)", {}},
    };
    for (const Case& c : cases) {
        // The loader adds to the ui it is given, so ui is cleared to keep the controls of the
        // previous case out of this one. LoadFile replaces model on its own.
        ui = {};
        ASSERT_EQ(LoadBody(Header(std::string("<componentlist>") + c.element + "</componentlist>")), 0);
        // Streaming the element names the failing case in the message.
        EXPECT_EQ(ui.visibleControls, c.controls) << c.element;
    }
    // Unknown component names, a visible value other than "true" and a missing visible attribute
    // are all ignored without a debug message.
    EXPECT_EQ(debugOutput, "");
}

TEST_F(HeaderTest, ComponentsSwitchTabsAndFlags)
{
    ASSERT_EQ(LoadBody(Header("<componentlist>"
                              R"(<component visible="true">DBG_Window</component>)"
                              R"(<component visible="false">Terminal_Window</component>)"
                              R"(<component visible="true">Flash_Window</component>)"
                              R"(<component visible="true">HEARTBEAT</component>)"
                              R"(<component visible="false">EV_LOG_RealTime</component>)"
                              "<widget/>"
                              "</componentlist>")),
              0);
    // DBG_Window and Flash_Window with visible="true" switch their panels on, and Terminal_Window
    // with "false" hides the terminal.
    EXPECT_TRUE(ui.tabs.debugPanel);
    EXPECT_FALSE(ui.tabs.terminal);
    EXPECT_TRUE(ui.tabs.flashPanel);
    EXPECT_FALSE(ui.tabs.messageWindow);
    // HEARTBEAT with "true" sets the heartbeat flag to 1, and EV_LOG_RealTime with "false" leaves
    // the real-time flag at 0.
    EXPECT_EQ(model.heartBeat, 1);
    EXPECT_EQ(model.evLogRealtime, 0);
    // An unknown child of the component list is reported like any other unknown tag.
    EXPECT_EQ(debugOutput, "unknown Tag <widget>\n");
}

TEST_F(HeaderTest, TerminalTabIsShownWithoutAComponent)
{
    // An empty component list leaves the terminal tab shown and the debug and flash panels hidden.
    ASSERT_EQ(LoadBody(Header("<componentlist/>")), 0);
    EXPECT_TRUE(ui.tabs.terminal);
    EXPECT_FALSE(ui.tabs.debugPanel);
    EXPECT_FALSE(ui.tabs.flashPanel);
}

TEST_F(HeaderTest, CanConfigAcceptsOnlyStandardIdentifiersAndKnownRates)
{
    struct Case {
        const char* id;
        std::optional<uint32_t> expected;
    };
    // Accepted identifiers lie from 1 to 0x7FF, written in hex or decimal. 0x800 needs a twelfth
    // bit, and 0 is refused as well, as are negative, non-numeric and empty texts.
    const Case ids[] = {
        {"0x7FF", 0x7FFu},   {"2047", 2047u},      {"0x101", 0x101u},     {"0x800", std::nullopt},
        {"0", std::nullopt}, {"-5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : ids) {
        ui = {};
        // The receive and transmit identifiers get the same text, so each case checks both
        // accessors.
        ASSERT_EQ(
            LoadBody(Header(std::string("<canconfig><rxid>") + c.id + "</rxid><txid>" + c.id + "</txid></canconfig>")),
            0);
        EXPECT_EQ(ui.canConfig.rxId(), c.expected) << c.id;
        EXPECT_EQ(ui.canConfig.txId(), c.expected) << c.id;
    }

    struct Rate {
        const char* text;
        std::optional<uint16_t> code;
    };
    // Only the four exact spellings map to a code. "1000KBit" names the same speed as "1MBit" but
    // is refused, and matching is case-sensitive.
    const Rate rates[] = {
        {"125KBit", 0x031C}, {"250KBit", 0x011C},        {"500KBit", 0x001C},
        {"1MBit", 0x0014},   {"1000KBit", std::nullopt}, {"500kbit", std::nullopt},
    };
    for (const Rate& rate : rates) {
        ui = {};
        ASSERT_EQ(
            LoadBody(Header(std::string(R"(<canconfig><baudrate baudrate=")") + rate.text + R"("/></canconfig>)")), 0);
        EXPECT_EQ(ui.canConfig.baudrate(), rate.code) << rate.text;
    }
}
TEST_F(HeaderTest, CanConfigEntriesAreKeptInDocumentOrder)
{
    // The rxid 0x800 and the baudrate "fast" are invalid and must be dropped, leaving five
    // entries.
    ASSERT_EQ(LoadBody(Header("<canconfig><txid>0x200</txid><rxid>0x201</rxid>"
                              R"(<baudrate baudrate="1MBit"/><rxid>0x800</rxid><txid>0x201</txid>)"
                              R"(<baudrate baudrate="fast"/><rxid>0x300</rxid></canconfig>)")),
              0);
    // Only valid entries, each as written, so that the shell's setters see the
    // duplicate transmit identifier 0x201 after the receive identifier 0x201.
    const std::vector<CanConfigSetting> expected = {
        {CanConfigItem::TxId, 0x200}, {CanConfigItem::RxId, 0x201}, {CanConfigItem::Baudrate, 0x0014},
        {CanConfigItem::TxId, 0x201}, {CanConfigItem::RxId, 0x300},
    };
    // The settings keep their duplicates in document order. Each accessor returns the last valid
    // entry of its kind: rxId is 0x300, txId is the second 0x201, and the rate is 1MBit's 0x0014.
    EXPECT_EQ(ui.canConfig.settings, expected);
    EXPECT_EQ(ui.canConfig.rxId(), 0x300u);
    EXPECT_EQ(ui.canConfig.txId(), 0x201u);
    EXPECT_EQ(ui.canConfig.baudrate(), 0x0014);
}
}  // namespace
