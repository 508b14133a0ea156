// Reading, lookups, changes and text output of INI objects.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ini_file.h"

namespace {

// Builds an object and fills it from text, ignoring what ReadFromText returns. sorted goes to the
// constructor, so the same text can be read into an ordered and an unordered object.
IniFile FromText(const std::string& text, bool sorted = false)
{
    IniFile ini(sorted);
    ini.ReadFromText(text);
    return ini;
}

// Files in the format come back byte for byte, whatever they hold.
TEST(IniFileText, ReadsBackUnchanged)
{
    // also_sorted marks cases whose sections and items already stand in order, ignoring letter
    // case, so a sorted object must also give their text back unchanged.
    const struct {
        const char* name;
        std::string text;
        bool also_sorted = false;  // already in order: a sorted object keeps it as well
    } cases[] = {
        {"empty", "", true},
        {"settings with comments",
         "; DEDID settings\r\n"
         "\r\n"
         "[Config000]\r\n"
         "CanDongleID = 255\r\n"
         "CanHardware = \"pcan_usb\"\r\n"
         "; the net all instances share\r\n"
         "CanNetName = \"TarvoNet\"\r\n"
         "CheckCanDongleID = False\r\n"
         "MaxDaqFileSize = 500\r\n"
         "\r\n"
         "; start-up set\r\n"
         "[ConfigSet]\r\n"
         "ActualConfigSet = 0\r\n"
         "NumberOfConfigSets = 1\r\n"
         "\r\n",
         true},
        {"escapes and split value",
         "[S]\r\n"
         "Path = \"C:\\\\dev\\\\unit.xml\"\r\n"
         "Quote = \"say \\\"hi\\\"\\t\\x01\"\r\n"
         "Long Line0001 = \"" +
             std::string(80, 'x') +
             "\"\r\n"
             "Long Line0002 = \"" +
             std::string(20, 'y') +
             "\"\r\n"
             "\r\n"},
        {"malformed lines",
         "stray item = before any section\r\n"
         "[unterminated\r\n"
         "[S]\r\n"
         "no equals sign here\r\n"
         " = no tag\r\n"
         "x = 1\r\n"
         "trailing garbage\r\n"
         "\r\n"
         "\x01\x02 binary\r\n"},
        {"comment between last item and empty line", "[A]\r\nx = 1\r\n; about B\r\n\r\n[B]\r\ny = 2\r\n\r\n"},
        {"several empty lines between sections", "[A]\r\n\r\n\r\n\r\n[B]\r\n\r\n\r\n"},
        {"hand-written spacing", "  [ Spaced ]  \r\nkey=value\r\n\tother =  \"x\"  \r\n\r\n"},
        {"same section twice", "[A]\r\nx = 1\r\n\r\n[a]\r\nx = 2\r\n\r\n"},
        {"carriage return inside a line", "[A]\r\nx = 1\rstill x\r\n\r\n"},
        {"letter case ignored in order", "[Alpha]\r\na = 1\r\nB = 2\r\n\r\n[beta]\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromText(c.text).ToText(), c.text) << c.name;
        if (c.also_sorted) {
            EXPECT_EQ(FromText(c.text, true).ToText(), c.text) << c.name;
        }
    }
}

// Text outside the format is completed rather than trimmed: line feeds become CR LF, and a missing
// final line break and the empty line after a section are added. For example, "[A]\nx=1" comes
// back as "[A]\r\nx=1\r\n\r\n", with the item's own spacing kept.
TEST(IniFileText, CompletesFilesNotInTheFormatWithoutLosingLines)
{
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"[A]\nx=1", "[A]\r\nx=1\r\n\r\n"},                              // line feeds only, no empty line
        {"[A]\r\nx = 1\r\n[B]\r\n", "[A]\r\nx = 1\r\n\r\n[B]\r\n\r\n"},  // sections not separated
        {"; only a comment", "; only a comment\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromText(c.text).ToText(), c.written) << c.text;
}

TEST(IniFileLookup, IgnoresLetterCaseAndSurroundingBlanks)
{
    // The same item is reached through three spellings of section and tag: exact, other letter
    // case, and padded with spaces and a tab.
    const IniFile ini = FromText("[Config000]\r\nCanNetName = \"TarvoNet\"\r\nflag = TRUE\r\n\r\n");
    for (const auto& [section, tag] : {std::pair{"Config000", "CanNetName"}, std::pair{"CONFIG000", "cannetname"},
                                       std::pair{"  config000 ", "\tCANNETNAME  "}}) {
        EXPECT_EQ(ini.GetString(section, tag), "TarvoNet") << section << "/" << tag;
        EXPECT_TRUE(ini.ItemExists(section, tag));
        EXPECT_TRUE(ini.SectionExists(section));
    }
    // Boolean text is matched without regard to case, so TRUE reads as true.
    EXPECT_EQ(ini.GetBoolean("config000", "FLAG"), true);
    EXPECT_FALSE(ini.SectionExists("Config001"));
    EXPECT_FALSE(ini.ItemExists("Config000", "CanNet"));
    EXPECT_FALSE(ini.GetString("Config001", "CanNetName").has_value());
}

TEST(IniFileLookup, ReadsEachValueAsItsTypeOrNotAtAll)
{
    const IniFile ini = FromText(
        "[S]\r\n"
        "quoted = \"a \\\"b\\\" \\\\ \\n\"\r\n"
        "unquoted = some text\r\n"
        "unterminated = \"open\r\n"
        "number = -12\r\n"
        "big = 4294967295\r\n"
        "quotednumber = \"5\"\r\n"
        "notanumber = 12abc\r\n"
        "CAN_Rx_Msg_ID_PARAM_RX = 0x101\r\n"
        "yes = true\r\n"
        "maybe = yes\r\n"
        "\r\n");
    // A quoted value is unescaped: the escaped quotes, backslash and line feed come back as the
    // characters themselves.
    EXPECT_EQ(ini.GetString("S", "quoted"), "a \"b\" \\ \n");
    EXPECT_EQ(ini.GetString("S", "unquoted"), "some text");
    // A quote with no closing partner still gives the text after it.
    EXPECT_EQ(ini.GetString("S", "unterminated"), "open");
    EXPECT_EQ(ini.GetInt("S", "number"), -12);
    // -12 has no unsigned reading and 4294967295 has no signed one, so each getter refuses the
    // value the other accepts.
    EXPECT_FALSE(ini.GetUInt("S", "number").has_value());
    EXPECT_EQ(ini.GetUInt("S", "big"), 4294967295u);
    EXPECT_FALSE(ini.GetInt("S", "big").has_value());
    // To the integer getter, a number in quotes is a string, and trailing letters make the whole
    // value unreadable.
    EXPECT_FALSE(ini.GetInt("S", "quotednumber").has_value());
    EXPECT_FALSE(ini.GetInt("S", "notanumber").has_value());
    EXPECT_EQ(ini.GetUInt("S", "CAN_Rx_Msg_ID_PARAM_RX"), 0x101u);
    EXPECT_EQ(ini.GetBoolean("S", "yes"), true);
    // Only true and false count as booleans; yes gives no value.
    EXPECT_FALSE(ini.GetBoolean("S", "maybe").has_value());
}

// Values whose escaped text reaches the line limit, and how they are written.
TEST(IniFileLongValues, SplitAboveEightyCharactersAndJoinOnReading)
{
    // Each case gives a value and the item lines it is written as. Once the escaped value exceeds
    // 80 bytes, the tag gains a four-digit piece number starting at Line0001. A cut never falls
    // inside an escape: 79 c's and a quote escape to 81 bytes and are cut as 79 plus the two-byte
    // escaped quote.
    const struct {
        std::string value;
        std::vector<std::string> lines;  // item lines as written
    } cases[] = {
        {std::string(80, 'a'), {"F = \"" + std::string(80, 'a') + "\""}},
        {std::string(81, 'a'), {"F Line0001 = \"" + std::string(80, 'a') + "\"", "F Line0002 = \"a\""}},
        {std::string(100, 'b'),
         {"F Line0001 = \"" + std::string(80, 'b') + "\"", "F Line0002 = \"" + std::string(20, 'b') + "\""}},
        // 79 characters and a quote: 81 after escaping, the escape stays whole.
        {std::string(79, 'c') + "\"", {"F Line0001 = \"" + std::string(79, 'c') + "\"", "F Line0002 = \"\\\"\""}},
        // 40 backslashes escape to exactly 80 characters: one line.
        {std::string(40, '\\'), {"F = \"" + std::string(80, '\\') + "\""}},
    };
    for (const auto& c : cases) {
        IniFile ini;
        ini.PutString("S", "F", c.value);
        std::string expected = "[S]\r\n";
        for (const auto& line : c.lines)
            expected += line + "\r\n";
        expected += "\r\n";
        EXPECT_EQ(ini.ToText(), expected) << c.value;
        // Reading the text back under lower-case names joins the pieces into the original value.
        EXPECT_EQ(FromText(expected).GetString("s", "f"), c.value);
    }
}

// Numbered pieces join into one value only while they follow each other in sequence.
TEST(IniFileLongValues, JoinsPiecesThatFollowEachOther)
{
    const struct {
        const char* name;
        std::string items;
        const char* tag;
        const char* value;
    } cases[] = {
        {"cut inside an escape", "F Line0001 = \"ab\\\"\r\nF Line0002 = \"\\cd\"\r\n", "F", "ab\\cd"},
        {"piece missing", "F Line0001 = \"one\"\r\nF Line0003 = \"three\"\r\n", "F Line0003", "three"},
        {"comment between", "F Line0001 = \"one\"\r\n;\r\nF Line0002 = \"two\"\r\n", "F", "one"},
        {"without quotes", "N Line0001 = 12\r\nN Line0002 = 34\r\n", "n", "1234"},
    };
    for (const auto& c : cases) {
        const std::string text = "[S]\r\n" + c.items + "\r\n";
        const IniFile ini = FromText(text);
        EXPECT_EQ(ini.GetString("S", c.tag), c.value) << c.name;
        // Whether joined or not, the pieces are written back as they were read.
        EXPECT_EQ(ini.ToText(), text) << c.name;
    }
}

TEST(IniFileLongValues, ReplacingASplitValueRemovesEveryPiece)
{
    IniFile ini = FromText(
        "[S]\r\n"
        "F Line0001 = \"one\"\r\n"
        "F Line0002 = \"two\"\r\n"
        "G = 1\r\n"
        "\r\n");
    ASSERT_EQ(ini.GetString("S", "F"), "onetwo");
    // The short value is written as one plain F line where the first piece stood, and the second
    // piece is dropped.
    ini.PutString("S", "F", "short");
    EXPECT_EQ(ini.ToText(), "[S]\r\nF = \"short\"\r\nG = 1\r\n\r\n");
    ini.RemoveItem("S", "F");
    EXPECT_EQ(ini.ToText(), "[S]\r\nG = 1\r\n\r\n");
}

TEST(IniFileChanges, KeepPlaceAndCommentsOfItemsAndAddNewOnesAtTheEnd)
{
    IniFile ini = FromText(
        "; head\r\n"
        "[B]\r\n"
        "; about x\r\n"
        "x = 1\r\n"
        "y = 2\r\n"
        "\r\n");
    // Writing to an existing item keeps its place and the comment above it, but the line takes the
    // tag spelling given, here X. New items go to the end of their section, and a new section goes
    // after the last one. PutBoolean writes True, and the tab is escaped.
    ini.PutInt("b", "X", -5);
    ini.PutBoolean("B", "new", true);
    ini.PutUInt("A", "n", 7);
    ini.PutString("A", "s", "tab\there");
    EXPECT_EQ(ini.ToText(),
              "; head\r\n"
              "[B]\r\n"
              "; about x\r\n"
              "X = -5\r\n"
              "y = 2\r\n"
              "new = True\r\n"
              "\r\n"
              "[A]\r\n"
              "n = 7\r\n"
              "s = \"tab\\there\"\r\n"
              "\r\n");
    // Without sorting, SectionNames lists sections in file order.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"B", "A"}));
}

TEST(IniFileChanges, RemovingAnItemTakesItsCommentsAlong)
{
    IniFile ini = FromText("[S]\r\n; about x\r\nx = 1\r\n; about y\r\ny = 2\r\n\r\n");
    // Removal ignores letter case and takes the comment line above x with it. A second removal and
    // a missing section both return false.
    EXPECT_TRUE(ini.RemoveItem("s", "X"));
    EXPECT_FALSE(ini.RemoveItem("S", "x"));
    EXPECT_FALSE(ini.RemoveItem("T", "y"));
    EXPECT_EQ(ini.ToText(), "[S]\r\n; about y\r\ny = 2\r\n\r\n");
}

TEST(IniFileChanges, RefuseNamesThatWouldNotReadBack)
{
    // Each name is empty or blank, contains a line break, or holds an equals sign or a leading ;
    // or [. PutString returns false for each and adds nothing, not even the section.
    const struct {
        const char* section;
        const char* tag;
    } cases[] = {
        {"", "tag"},  {"  ", "tag"},      {"two\nlines", "tag"}, {"S", ""},
        {"S", "a=b"}, {"S", "; comment"}, {"S", "[section]"},    {"S", "line\r\nbreak"},
    };
    for (const auto& c : cases) {
        IniFile ini;
        EXPECT_FALSE(ini.PutString(c.section, c.tag, "v")) << c.section << "/" << c.tag;
        EXPECT_EQ(ini.ToText(), "");
    }
}

TEST(IniFileSorted, OrdersSectionsAndItemsAndMovesCommentsAlong)
{
    IniFile ini = FromText(
        "; sets\r\n"
        "[ConfigSet]\r\n"
        "NumberOfConfigSets = 2\r\n"
        "ActualConfigSet = 0\r\n"
        "\r\n"
        "; second set\r\n"
        "[Config001]\r\n"
        "ConfigSetName = \"bench\"\r\n"
        "\r\n"
        "[Config000]\r\n"
        "; user item, never written by the program\r\n"
        "XmlConfig = \"unit.xml\"\r\n"
        "CanNetName = \"TarvoNet\"\r\n"
        "\r\n",
        true);
    ini.PutString("Config002", "ConfigSetName", "new");
    ini.PutInt("ConfigSet", "NumberOfConfigSets", 3);
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Config000", "Config001", "Config002", "ConfigSet"}));
    // In a sorted object, a comment above a section header moves with that section, and one above
    // an item moves with the item. Names compare without case, so the Config00x sections sort
    // before ConfigSet because 0 comes before s.
    EXPECT_EQ(ini.ToText(),
              "[Config000]\r\n"
              "CanNetName = \"TarvoNet\"\r\n"
              "; user item, never written by the program\r\n"
              "XmlConfig = \"unit.xml\"\r\n"
              "\r\n"
              "; second set\r\n"
              "[Config001]\r\n"
              "ConfigSetName = \"bench\"\r\n"
              "\r\n"
              "[Config002]\r\n"
              "ConfigSetName = \"new\"\r\n"
              "\r\n"
              "; sets\r\n"
              "[ConfigSet]\r\n"
              "ActualConfigSet = 0\r\n"
              "NumberOfConfigSets = 3\r\n"
              "\r\n");
}

TEST(IniFileSorted, NewItemsGoToTheirPlace)
{
    IniFile ini(true);
    ini.PutBoolean("CAN_PANEL", "ATTR_VISIBLE", true);
    ini.PutInt("CAN_PANEL", "ATTR_TOP", 20);
    ini.PutInt("CAN_PANEL", "ATTR_LEFT", -10);
    // Items land in name order, whatever order they were put in.
    EXPECT_EQ(ini.ToText(), "[CAN_PANEL]\r\nATTR_LEFT = -10\r\nATTR_TOP = 20\r\nATTR_VISIBLE = True\r\n\r\n");
}

}  // namespace

// A sorted save must never move a line into another section: what was an item
// of no section, or of one section, reads back as exactly that, and a second
// round is byte for byte the first.
TEST(IniFileSorted, NoLineChangesItsSectionAndASecondRoundIsIdentical)
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"item before the first section", "k = v\r\n[B]\r\nb = 1\r\n[A]\r\na = 1\r\n"},
        {"comments and blanks around a sectionless item",
         "; file comment\r\n\r\nk = v\r\n; about B\r\n\r\n[B]\r\nb = 1\r\n\r\n[A]\r\na = 1\r\n\r\n"},
        {"sectionless items only", "; only\r\nk = v\r\nj = w\r\n"},
        {"malformed lines in a moved section", "[B]\r\ngarbage\r\nb = 1\r\n\r\n[A]\r\n=x\r\na = 1\r\n"},
        {"no blank lines at all", "[C]\r\nc = 3\r\n[B]\r\nb = 2\r\n[A]\r\na = 1\r\n"},
    };
    // Every item as section/tag=value; the sectionless ones under "-".
    const auto items_of = [](const IniFile& ini, const std::string& text) {
        // Only the tags a, b, c, k and j are looked up, which covers every item the cases contain.
        // Sorting makes the comparison ignore order.
        std::vector<std::string> found;
        for (const std::string& section : ini.SectionNames())
            for (const char* tag : {"a", "b", "c", "k", "j"})
                if (const auto value = ini.GetString(section, tag))
                    found.push_back(section + "/" + tag + "=" + *value);
        // Lines above the first section header are the sectionless ones.
        const std::string top = text.substr(0, text.find('['));
        for (const char* tag : {"k = v", "j = w"})
            if (top.find(tag) != std::string::npos)
                found.push_back(std::string("-/") + tag);
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile original = FromText(c.text);
        // The text goes through a sorted save twice. The reread of the first output must hold the
        // same items under the same sections as the original, and saving it again must change
        // nothing.
        const std::string first = FromText(c.text, true).ToText();
        const IniFile reread = FromText(first, true);
        EXPECT_EQ(items_of(reread, first), items_of(original, c.text));
        EXPECT_EQ(reread.ToText(), first);
    }
}

TEST(IniFileSorted, ANewSectionGoesBelowTheSectionlessItems)
{
    IniFile ini = FromText("k = v\r\n", true);
    ini.PutInt("A", "a", 1);
    // k stays above the new section, with no empty line between them, and reading the output
    // unsorted shows that k did not become an item of A.
    EXPECT_EQ(ini.ToText(), "k = v\r\n[A]\r\na = 1\r\n\r\n");
    EXPECT_FALSE(FromText(ini.ToText()).ItemExists("A", "k"));
}

TEST(IniFileText, CountsTheLinesItCouldNotRead)
{
    // An item before any section, a line with no equals sign, one with no tag, and an unterminated
    // header each count once; comments and empty lines do not count.
    const struct {
        const char* text;
        size_t unreadable;
    } cases[] = {
        {"; comment\r\n\r\n[S]\r\nx = 1\r\n", 0},
        {"k = v\r\n[S]\r\nx = 1\r\n", 1},
        {"[S]\r\nno equals sign\r\n = no tag\r\n[unterminated\r\nx = 1\r\n", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromText(c.text).UnreadableLineCount(), c.unreadable) << c.text;
}
