// Configuration sets in the settings file: defaults, the list of sets, the
// duplicate check, and what a save puts where.
#include "config/setup_ini.h"

#include <gtest/gtest.h>

namespace {

// Parses text into an IniFile constructed with true, the same construction the save tests use, so
// read and write results can be compared.
IniFile SortedFromText(const std::string& text)
{
    IniFile ini(true);
    ini.ReadFromText(text);
    return ini;
}

TEST(SetupIni, AnEmptyFileGivesTheDefaults)
{
    // A default-constructed IniFile has no sections, so every item counts as missing.
    const IniFile ini;
    SetupValues values;
    values.daqFilename = "kept.mdf";
    values.autoLogging = true;
    // Set index 0 reads section Config000, as index 1 reads Config001 below.
    ReadSetValues(ini, 0, values);
    EXPECT_EQ(values.netName, "TarvoNet");
    EXPECT_EQ(values.hardware, "pcan_usb");
    EXPECT_EQ(values.dongleId, 255u);
    EXPECT_FALSE(values.checkDongleId);
    EXPECT_EQ(values.baudrate, 0x001Cu);
    EXPECT_EQ(values.txIds[0], 0x100u);
    EXPECT_EQ(values.rxIds[0], 0x101u);
    EXPECT_EQ(values.daqFormat, 1u);
    EXPECT_EQ(values.maxDaqSizeMb, 500u);
    // Without DataLoggingFile autologging goes off and the name stays.
    EXPECT_FALSE(values.autoLogging);
    EXPECT_EQ(values.daqFilename, "kept.mdf");

    // Without a ConfigSet section, the list holds only "default" and the start-up set is 0.
    const ConfigSetList list = ReadConfigSetList(ini);
    EXPECT_EQ(list.startup, 0);
    EXPECT_EQ(list.names, std::vector<std::string>{"default"});
    // A set index that has no section still reads the name "default".
    EXPECT_EQ(ReadSetName(ini, 3), "default");
}

TEST(SetupIni, ReadsEveryItemAndTakesHexadecimalIdentifiers)
{
    // Mixes quoted strings, TRUE and True booleans, and hex and decimal ids. The last item has an
    // extra word in its key, and it must not replace MaxDaqFileSize = 12.
    const IniFile ini = SortedFromText(
        "[Config001]\r\n"
        "CanHardware = \"pcan_pci\"\r\n"
        "CanNetName = \"Bench Net\"\r\n"
        "CheckCanDongleID = TRUE\r\n"
        "CanDongleID = 1\r\n"
        "TxAfterRx = 1\r\n"
        "CAN_Rx_Msg_ID_PARAM_RX = 0x581\r\n"
        "CAN_Tx_Msg_ID_PARAM_TX = 1537\r\n"
        "CanBaudrate = 0x0014\r\n"
        "DAQ_Fileformat = 0\r\n"
        "DataLoggingFile = \"/home/ana/Messungen/Prüfstand 2/run.mdf\"\r\n"
        "EnableAutologging = True\r\n"
        "MaxDaqFileSize = 12\r\n"
        "AutoWindowsPosition = True\r\n"
        "MaxDaqFileSize Extra = junk\r\n"
        "\r\n");
    SetupValues values;
    ReadSetValues(ini, 1, values);
    EXPECT_EQ(values.hardware, "pcan_pci");
    EXPECT_EQ(values.netName, "Bench Net");
    EXPECT_TRUE(values.checkDongleId);
    EXPECT_EQ(values.dongleId, 1u);
    EXPECT_EQ(values.txAfterRx, 1u);
    EXPECT_EQ(values.rxIds[0], 0x581u);
    // 1537 in decimal is 0x601, so decimal and hexadecimal ids both read.
    EXPECT_EQ(values.txIds[0], 0x601u);
    EXPECT_EQ(values.baudrate, 0x0014u);
    EXPECT_EQ(values.daqFormat, 0u);
    EXPECT_EQ(values.daqFilename, "/home/ana/Messungen/Prüfstand 2/run.mdf");
    EXPECT_TRUE(values.autoLogging);
    EXPECT_EQ(values.maxDaqSizeMb, 12u);
    EXPECT_TRUE(values.autoWindowsPosition);
}

TEST(SetupIni, UnreadableItemsCountAsMissing)
{
    // "many" is not a number, and a quoted "0x14" is not read as one either. Both items fall back
    // to their defaults, 255 and 0x001C, and the preset 7 is overwritten.
    const IniFile ini = SortedFromText("[Config000]\r\nCanDongleID = many\r\nCanBaudrate = \"0x14\"\r\n\r\n");
    SetupValues values;
    values.dongleId = 7;
    ReadSetValues(ini, 0, values);
    EXPECT_EQ(values.dongleId, 255u);
    EXPECT_EQ(values.baudrate, 0x001Cu);
}

TEST(SetupIni, TheSetListEndsAtTheFirstSetWithoutAName)
{
    // Config002 is missing, so the list stops after Config001 even though NumberOfConfigSets is 4.
    // ActualConfigSet 7 is returned as it is, although it lies beyond the list.
    const IniFile ini = SortedFromText(
        "[Config001]\r\nConfigSetName = \"bench\"\r\n\r\n"
        "[Config003]\r\nConfigSetName = \"line\"\r\n\r\n"
        "[ConfigSet]\r\nActualConfigSet = 7\r\nNumberOfConfigSets = 4\r\n\r\n");
    const ConfigSetList list = ReadConfigSetList(ini);
    EXPECT_EQ(list.startup, 7);
    EXPECT_EQ(list.names, (std::vector<std::string>{"default", "bench"}));
}

TEST(SetupIni, EqualIdentifiersGiveOneMessagePerPair)
{
    SetupValues values;
    // The default values have tx 0x100 and rx 0x101, so there is no duplicate. Setting rx to 0x100
    // then gives exactly one message.
    EXPECT_TRUE(DuplicateIdMessages(values).empty());
    values.rxIds[0] = 0x100;
    EXPECT_EQ(DuplicateIdMessages(values), std::vector<std::string>{"The message ID 0x100 occurs more than once"});
}

TEST(SetupIni, SavingOneSetLeavesTheOthersAndTheCommentsAsTheyWere)
{
    const std::string before =
        "; written by hand\r\n"
        "[Config000]\r\n"
        "CanNetName = \"TarvoNet\"\r\n"
        "; user item\r\n"
        "XmlConfig = \"/opt/units/unit.xml\"\r\n"
        "\r\n"
        "[Config001]\r\n"
        "ConfigSetName = \"bench\"\r\n"
        "\r\n"
        "[ConfigSet]\r\n"
        "ActualConfigSet = 0\r\n"
        "NumberOfConfigSets = 2\r\n"
        "\r\n";
    IniFile ini = SortedFromText(before);
    // Saves set 2 named "line" with start-up set 0 and three sets in all, as the expected text
    // below shows.
    const ConfigSetState state{2, 0, 3, "line"};
    SetupValues values;
    values.daqFilename = "/data/run.mdf";
    ASSERT_TRUE(PutSetValues(ini, state, values).ok());
    const std::string after = ini.ToText();
    // Everything up to the new set is untouched.
    const std::string kept = before.substr(0, before.find("[ConfigSet]"));
    // The new section is inserted before [ConfigSet], so everything earlier, including the
    // hand-written comments and the user item, stays byte for byte.
    EXPECT_EQ(after.substr(0, kept.size()), kept);
    // Items come out in alphabetical order, with booleans as False or True, strings quoted, CRLF
    // line ends and a blank line after each section.
    EXPECT_EQ(after.substr(kept.size()),
              "[Config002]\r\n"
              "AutoWindowsPosition = False\r\n"
              "CanDongleID = 255\r\n"
              "CanHardware = \"pcan_usb\"\r\n"
              "CanNetName = \"TarvoNet\"\r\n"
              "CheckCanDongleID = False\r\n"
              "ConfigSetName = \"line\"\r\n"
              "DAQ_Fileformat = 1\r\n"
              "DataLoggingFile = \"/data/run.mdf\"\r\n"
              "EnableAutologging = False\r\n"
              "MaxDaqFileSize = 500\r\n"
              "TxAfterRx = 0\r\n"
              "\r\n"
              "[ConfigSet]\r\n"
              "ActualConfigSet = 0\r\n"
              "NumberOfConfigSets = 3\r\n"
              "\r\n");
    // The identifiers and the bit rate are never written.
    EXPECT_EQ(after.find("CAN_Rx_Msg_ID"), std::string::npos);
    EXPECT_EQ(after.find("CanBaudrate"), std::string::npos);
}

TEST(SetupIni, AutologgingWithoutAFileNameIsRefused)
{
    IniFile ini(true);
    SetupValues values;
    values.autoLogging = true;
    // Autologging with an empty file name is refused. The message is compared character for
    // character, spelling included.
    const Result<> result = PutSetValues(ini, ConfigSetState{}, values);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "The DAQ-Filename must not be empty when Auto Loggin ist enabled!");
}

TEST(SetupIni, LongPathsGoOnNumberedLinesAndComeBackWhole)
{
    // The cases are a path of 100 characters, a path with blanks, quotes and non-ASCII bytes that
    // is also over 80 characters, and a short path with a backslash and a tab.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"100 characters", "/" + std::string(99, 'd')},
        {"blanks, quotes and umlauts", "/home/jörg/\"Messungen\" 2024/" + std::string(70, 'x') + "/lauf 1.mdf"},
        {"backslashes and tabs", "/tmp/a\\b\tc.mdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini(true);
        SetupValues values;
        values.daqFilename = c.path;
        ASSERT_TRUE(PutSetValues(ini, ConfigSetState{}, values).ok());
        const std::string text = ini.ToText();
        // Only paths longer than 80 characters are split; their continuation goes under the key
        // "DataLoggingFile Line0002".
        if (c.path.size() > 80) {
            EXPECT_NE(text.find("DataLoggingFile Line0002 = \""), std::string::npos) << text;
        }
        SetupValues read;
        // Reading the saved text back must give the path unchanged, escapes and split lines
        // included.
        ReadSetValues(SortedFromText(text), 0, read);
        EXPECT_EQ(read.daqFilename, c.path);
        // Parsing the text and writing it again must give the same text.
        EXPECT_EQ(SortedFromText(text).ToText(), text);
    }
}

}  // namespace
