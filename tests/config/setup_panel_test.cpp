// The setup dialog on the headless run-time: the initial load, the getters,
// each button and ring, and what reaches "DEDID.ini".
#include "config/setup_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/setup_registry.h"
#include "config/setup_values.h"
#include "platform/debug_output.h"
#include "tests/support/work_directory.h"
#include "tests/ui/headless_fixture.h"
#include "ui/panel_handles.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the CRLF line ends are kept for exact comparison.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The dialog loaded and bound, in a working directory of its own that holds
// the given "DEDID.ini" (none when empty).
class SetupPanel : public HeadlessUi {
protected:
    // Each test starts with a fresh ConfigSetState, then loads the setup panel, registers it and
    // binds its callbacks before any callback is fired.
    void SetUp() override
    {
        HeadlessUi::SetUp();
        stConfigSet = ConfigSetState{};
        panel = load(SETUP_PAN);
        Set_sys_setupPanel(panel);
        SetupBindCallbacks();
    }
    void TearDown() override
    {
        // The debug sink is cleared first, because some tests point it at a local string that goes
        // out of scope when the test ends.
        SetDebugOutputSink({});
        ResetPanelHandles();
        HeadlessUi::TearDown();
    }

    // Writes DEDID.ini only when text is given, then runs the dialog's initial load. An empty
    // string therefore tests the case where no file exists.
    void Start(const std::string& ini)
    {
        if (!ini.empty())
            std::ofstream("DEDID.ini", std::ios::binary) << ini;
        SetupInitializePanel();
    }
    // Fires the commit event a click would send; the callback must return 0.
    void Click(int control) { ASSERT_EQ(FireCtrlCallback(panel, control, kEventCommit), 0); }
    // Selects a ring entry and then fires the ring's commit, the way a user's choice would.
    void Choose(int ring, int index)
    {
        SetCtrlIndex(panel, ring, index);
        Click(ring);
    }
    std::string Text(int control)
    {
        std::string text;
        GetCtrlVal(panel, control, &text);
        return text;
    }
    int Value(int control)
    {
        int value = 0;
        GetCtrlVal(panel, control, &value);
        return value;
    }
    std::vector<std::string> RingLabels(int ring)
    {
        int count = 0;
        GetNumListItems(panel, ring, &count);
        std::vector<std::string> labels(count);
        for (int i = 0; i < count; ++i)
            GetLabelFromIndex(panel, ring, i, &labels[i]);
        return labels;
    }
    // Each shown popup is turned into "title: text", so one string compares both title and
    // message.
    std::vector<std::string> MessagesShown()
    {
        std::vector<std::string> texts;
        for (const ShownPopup& popup : ShownPopups())
            texts.push_back(popup.title + ": " + popup.text);
        return texts;
    }
    bool Showing()
    {
        UiValue visible;
        GetPanelAttribute(panel, PanelAttr::visible, &visible);
        return visible.asInt() != 0;
    }

    int panel = 0;

private:
    TemporaryWorkDirectory work_;
};

// Four sets with different net names and sizes, a leading comment, and start-up set 1; set 0 has
// no name.
const std::string kFourSets =
    "; hand-written\r\n"
    "[Config000]\r\nCanNetName = \"Net0\"\r\n\r\n"
    "[Config001]\r\nCanNetName = \"Net1\"\r\nConfigSetName = \"one\"\r\n\r\n"
    "[Config002]\r\nCanNetName = \"Net2\"\r\nConfigSetName = \"two\"\r\nMaxDaqFileSize = 2\r\n\r\n"
    "[Config003]\r\nCanNetName = \"Net3\"\r\nConfigSetName = \"three\"\r\nMaxDaqFileSize = 3\r\n\r\n"
    "[ConfigSet]\r\nActualConfigSet = 1\r\nNumberOfConfigSets = 4\r\n\r\n";

TEST_F(SetupPanel, WithoutAFileEveryGetterGivesItsDefault)
{
    Start("");
    EXPECT_EQ(SetupGetNetName(), "TarvoNet");
    EXPECT_EQ(SetupGetCanHardware(), "pcan_usb");
    // With the dongle check off, the device id reads -1, although the stored number defaults to
    // 255.
    EXPECT_EQ(SetupGetDeviceID(), -1);
    EXPECT_EQ(SetupGetBaudrate(), 0x001C);
    unsigned id = 0;
    ASSERT_EQ(SetupGetTxMessageId(0, &id), 1);
    EXPECT_EQ(id, 0x100u);
    ASSERT_EQ(SetupGetRxMessageId(0, &id), 1);
    EXPECT_EQ(id, 0x101u);
    // Only index 0 exists, so asking for index 1 returns 0.
    EXPECT_EQ(SetupGetRxMessageId(1, &id), 0);
    EXPECT_EQ(SetupGetDaqDataformat(), 1);
    // The size is kept in megabytes and returned in bytes: 500 * 1048576 = 524288000.
    EXPECT_EQ(SetupGetMaxDaqFilesize(), int64_t{500} * 1048576);
    EXPECT_EQ(SetupGetAutoLogging(), 0);
    EXPECT_EQ(SetupGetTxAfterRx(), 0);
    std::string name;
    // With no DataLoggingFile item, the getter returns 0.
    EXPECT_EQ(SetupGetDaqFilename(&name), 0);
    EXPECT_EQ(SetupGetNumberOfConfig(), 1);
    EXPECT_STREQ(SetupGetConfigName(), "default");
    // The default checkbox shows 1 because the current set is also the start-up set.
    EXPECT_EQ(Value(SETUP_PAN_DefaultConfig), 1);
}

TEST_F(SetupPanel, TheSetListEndsAtTheFirstGapAndAStartUpSetBeyondItFallsBackToDefault)
{
    Start(
        "[Config001]\r\nConfigSetName = \"one\"\r\n\r\n"
        "[Config003]\r\nConfigSetName = \"three\"\r\n\r\n"
        "[ConfigSet]\r\nActualConfigSet = 7\r\nNumberOfConfigSets = 4\r\n\r\n");
    // The list stops at the missing Config002.
    EXPECT_EQ(RingLabels(SETUP_PAN_ConfigSet), (std::vector<std::string>{"default", "one"}));
    EXPECT_EQ(SetupGetNumberOfConfig(), 2);
    // Start-up set 7 lies beyond the list, so the current set falls back to 0.
    EXPECT_EQ(stConfigSet.current, 0);
    ASSERT_EQ(SetupSaveRegistryData(), 1);
    // The start-up value 7 is still written back unchanged.
    EXPECT_NE(ReadFile("DEDID.ini").find("ActualConfigSet = 7\r\n"), std::string::npos);
}

TEST_F(SetupPanel, SetupSetConfigSetRefusesWhatIsNoSet)
{
    Start(kFourSets);
    ASSERT_EQ(stConfigSet.current, 1);
    // 4 is one past the last set (0 to 3). Each refused call returns 0 and leaves the current set
    // and its values alone.
    for (const int n : {4, 17, -1}) {
        EXPECT_EQ(SetupSetConfigSet(n), 0) << n;
        EXPECT_EQ(stConfigSet.current, 1);
        EXPECT_EQ(SetupGetNetName(), "Net1");
    }
    EXPECT_EQ(SetupSetConfigSet(2), 1);
    EXPECT_EQ(SetupGetNetName(), "Net2");
    EXPECT_STREQ(SetupGetConfigName(), "two");
    // Set 2 is not the start-up set 1, so the default checkbox goes to 0.
    EXPECT_EQ(Value(SETUP_PAN_DefaultConfig), 0);
}

TEST_F(SetupPanel, EqualIdentifiersAreRefusedWithOneMessageAndTheFileStaysAsItWas)
{
    Start(kFourSets);
    // The rx id 0x100 equals the default tx id 0x100. The save is refused with return 0 and one
    // error popup, and the file is not touched.
    EXPECT_EQ(SetupSetRxMessageId(0, 0x100), 0);
    EXPECT_EQ(MessagesShown(), std::vector<std::string>{"Error: The message ID 0x100 occurs more than once"});
    EXPECT_EQ(ReadFile("DEDID.ini"), kFourSets);
    // The new value stays in the dialog.
    unsigned id = 0;
    SetupGetRxMessageId(0, &id);
    EXPECT_EQ(id, 0x100u);
    EXPECT_EQ(Value(SETUP_PAN_RxID), 0x100);
}

TEST_F(SetupPanel, OkSavesTheEditedSetOnlyAndAsksForARestart)
{
    Start(kFourSets);
    // The dialog is shown before OK, so the test can see OK hide it.
    InstallPopup(panel);
    SetCtrlVal(panel, SETUP_PAN_CanNetName, "Bench Net");
    Click(SETUP_PAN_SetupOk);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(MessagesShown(),
              std::vector<std::string>{"Info: You have to restart the program before the changes will take effect!"});
    const std::string saved = ReadFile("DEDID.ini");
    // Only set 1 is rewritten, with its items in sorted order, so AutoWindowsPosition comes first.
    EXPECT_NE(saved.find("[Config001]\r\nAutoWindowsPosition = False"), std::string::npos) << saved;
    EXPECT_NE(saved.find("CanNetName = \"Bench Net\""), std::string::npos);
    // The other sets and the comment are as they were.
    const auto unchanged = [&](const char* from, const char* to) {
        const std::string part = kFourSets.substr(kFourSets.find(from), kFourSets.find(to) - kFourSets.find(from));
        EXPECT_NE(saved.find(part), std::string::npos) << part;
    };
    // The comment and set 0 lie before the edited set; sets 2 and 3 lie after it.
    unchanged("; hand-written", "[Config001]");
    unchanged("[Config002]", "[ConfigSet]");
}

TEST_F(SetupPanel, OkDuringStartUpAsksForNoRestart)
{
    Start("");
    // CallOnInit = 1 marks a dialog opened during start-up. OK then writes the file but shows no
    // restart notice.
    SetCtrlVal(panel, SETUP_PAN_CallOnInit, 1);
    InstallPopup(panel);
    Click(SETUP_PAN_SetupOk);
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(MessagesShown().empty());
    EXPECT_TRUE(fs::exists("DEDID.ini"));
}

TEST_F(SetupPanel, AutologgingWithoutAFileNameKeepsTheDialogOpen)
{
    Start(kFourSets);
    InstallPopup(panel);
    SetCtrlVal(panel, SETUP_PAN_AutoLogging, 1);
    SetCtrlVal(panel, SETUP_PAN_DaqFilename, "");
    Click(SETUP_PAN_SetupOk);
    // The refused save keeps the dialog visible and leaves the file as it was.
    EXPECT_TRUE(Showing());
    EXPECT_EQ(MessagesShown(),
              std::vector<std::string>{"Error: The DAQ-Filename must not be empty when Auto Loggin ist enabled!"});
    EXPECT_EQ(ReadFile("DEDID.ini"), kFourSets);
}

TEST_F(SetupPanel, CancelDiscardsTheEditsOfTheSet)
{
    Start(kFourSets);
    InstallPopup(panel);
    SetCtrlVal(panel, SETUP_PAN_CanNetName, "scratch");
    // Cancel hides the dialog and reloads set 1 from the file, so the net name is back to Net1.
    Click(SETUP_PAN_SetupCancel);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(SetupGetNetName(), "Net1");
    EXPECT_EQ(ReadFile("DEDID.ini"), kFourSets);
}

TEST_F(SetupPanel, DeletingASetMovesTheFollowingSetsDown)
{
    Start(kFourSets);
    ASSERT_EQ(stConfigSet.current, 1);
    // Deleting current set 1 moves sets 2 and 3 down to indices 1 and 2, and both the current and
    // the start-up set go to 0.
    Click(SETUP_PAN_DeleteConfig);
    EXPECT_EQ(RingLabels(SETUP_PAN_ConfigSet), (std::vector<std::string>{"default", "two", "three"}));
    EXPECT_EQ(SetupGetNumberOfConfig(), 3);
    EXPECT_EQ(stConfigSet.current, 0);
    EXPECT_EQ(stConfigSet.startup, 0);
    EXPECT_EQ(SetupGetNetName(), "Net0");
    EXPECT_EQ(SetupSetConfigSet(1), 1);
    EXPECT_STREQ(SetupGetConfigName(), "two");
    EXPECT_EQ(SetupGetNetName(), "Net2");
    // The size of 2 MB comes from the old Config002, which shows that the values moved along with
    // the name.
    EXPECT_EQ(SetupGetMaxDaqFilesize(), int64_t{2} * 1048576);
    EXPECT_EQ(SetupSetConfigSet(2), 1);
    EXPECT_STREQ(SetupGetConfigName(), "three");
    EXPECT_EQ(SetupGetMaxDaqFilesize(), int64_t{3} * 1048576);
}

TEST_F(SetupPanel, TheDefaultSetCannotBeDeleted)
{
    Start(kFourSets);
    ASSERT_EQ(SetupSetConfigSet(0), 1);
    Click(SETUP_PAN_DeleteConfig);
    // Set 0 is refused with an error popup, and the count and the ring stay at 4.
    EXPECT_EQ(MessagesShown(), std::vector<std::string>{"Error: The 'default' config can not be deleted."});
    EXPECT_EQ(SetupGetNumberOfConfig(), 4);
    EXPECT_EQ(RingLabels(SETUP_PAN_ConfigSet).size(), 4u);
}

TEST_F(SetupPanel, ANewSetIsKeptAfterCancelAndReachesTheFileAtTheNextSave)
{
    Start("");
    InstallPopup(panel);
    // The queued answer confirms the name prompt with "bench".
    QueuePopupAnswer({true, "bench"});
    // New adds set 1 and makes it both current and start-up, so the default checkbox reads 1.
    Click(SETUP_PAN_NewConfig);
    EXPECT_EQ(RingLabels(SETUP_PAN_ConfigSet), (std::vector<std::string>{"default", "bench"}));
    EXPECT_EQ(stConfigSet.current, 1);
    EXPECT_EQ(stConfigSet.startup, 1);
    EXPECT_EQ(Value(SETUP_PAN_DefaultConfig), 1);
    // Cancel keeps the new set in the ring and in memory; only the set that was left had been
    // written.
    Click(SETUP_PAN_SetupCancel);
    EXPECT_EQ(RingLabels(SETUP_PAN_ConfigSet).size(), 2u);
    // New saved the set it left; the new one is not in the file yet.
    EXPECT_EQ(ReadFile("DEDID.ini").find("bench"), std::string::npos);
    // The next save writes Config001 with the name and raises the count to 2.
    ASSERT_EQ(SetupSaveRegistryData(), 1);
    const std::string saved = ReadFile("DEDID.ini");
    EXPECT_NE(saved.find("[Config001]"), std::string::npos);
    EXPECT_NE(saved.find("ConfigSetName = \"bench\""), std::string::npos);
    EXPECT_NE(saved.find("NumberOfConfigSets = 2"), std::string::npos);
}

TEST_F(SetupPanel, EachHardwareKindShowsItsOwnControls)
{
    // Per hardware kind: whether the check, number, net name and bit rate controls are visible,
    // plus the number's label and maximum. A null label means the number is hidden and not
    // checked.
    const struct {
        const char* hardware;
        bool check_visible;
        bool number_visible;
        const char* number_label;
        double number_max;
        bool net_visible;
        bool rate_visible;
    } cases[] = {
        {"pcan_usb", true, true, "", 255, false, true},
        {"pcan_pci", false, true, "PCI Port", 1, false, true},
        {"none", false, false, nullptr, 0, true, false},
    };
    Start("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hardware);
        // Sets the ring text and then fires its commit, so the callback shows and hides controls
        // for that kind.
        SetCtrlVal(panel, SETUP_PAN_CanHardware, c.hardware);
        Click(SETUP_PAN_CanHardware);
        const auto visible = [&](int control) {
            UiValue value;
            GetCtrlAttribute(panel, control, Attr::visible, &value);
            return value.asInt() != 0;
        };
        EXPECT_EQ(visible(SETUP_PAN_CheckDongleID), c.check_visible);
        EXPECT_EQ(visible(SETUP_PAN_CanDongleID), c.number_visible);
        EXPECT_EQ(visible(SETUP_PAN_CanNetName), c.net_visible);
        EXPECT_EQ(visible(SETUP_PAN_CanBaudrate), c.rate_visible);
        if (c.number_label) {
            UiValue label;
            UiValue maximum;
            GetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::label, &label);
            GetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::max_value, &maximum);
            EXPECT_EQ(label.asText(), c.number_label);
            EXPECT_EQ(maximum.asDouble(), c.number_max);
        }
    }
    // PCI switched the check on: the device number now counts.
    SetCtrlVal(panel, SETUP_PAN_CanHardware, "pcan_pci");
    Click(SETUP_PAN_CanHardware);
    SetCtrlVal(panel, SETUP_PAN_CanDongleID, 1);
    // With the check on, the device id is the number 1 instead of -1.
    EXPECT_EQ(SetupGetDeviceID(), 1);
}

TEST_F(SetupPanel, TheDeviceNumberIsDimmedWhileItsCheckIsOff)
{
    Start("");
    const auto dimmed = [&] {
        UiValue value;
        GetCtrlAttribute(panel, SETUP_PAN_CanDongleID, Attr::dimmed, &value);
        return value.asInt() != 0;
    };
    // The check is off by default, so the number is dimmed. Turning the check on undims it, and
    // the number then counts as the device id.
    EXPECT_TRUE(dimmed());
    SetCtrlVal(panel, SETUP_PAN_CheckDongleID, 1);
    Click(SETUP_PAN_CheckDongleID);
    EXPECT_FALSE(dimmed());
    SetCtrlVal(panel, SETUP_PAN_CanDongleID, 3);
    EXPECT_EQ(SetupGetDeviceID(), 3);
}

TEST_F(SetupPanel, TheMessageRingsAndTheirBoxesFollowEachOther)
{
    Start("");
    // A commit on the box stores 0x321 as tx id 0.
    SetCtrlVal(panel, SETUP_PAN_TxID, 0x321);
    Click(SETUP_PAN_TxID);
    unsigned id = 0;
    SetupGetTxMessageId(0, &id);
    EXPECT_EQ(id, 0x321u);
    // The box is cleared, then choosing ring entry 0 refills it from the stored 0x321.
    SetCtrlVal(panel, SETUP_PAN_TxID, 0);
    Choose(SETUP_PAN_TxMsgID, 0);
    EXPECT_EQ(Value(SETUP_PAN_TxID), 0x321);
}

TEST_F(SetupPanel, TheFileButtonPutsTheChosenPathIntoTheNameByteForByte)
{
    Start("");
    const std::string path = "/home/jörg/Messungen \"neu\"/lauf 1.mdf";
    // The queued answer stands for the path the file dialog returns, and it holds non-ASCII bytes,
    // quotes and blanks.
    QueuePopupAnswer({true, path});
    Click(SETUP_PAN_DaqFileNameBtn);
    EXPECT_EQ(Text(SETUP_PAN_DaqFilename), path);
    ASSERT_FALSE(ShownPopups().empty());
    EXPECT_EQ(ShownPopups().back().title, "Set DAQ Base Filename");
    // Save, clear the box, then load: the name must come back from the file, not from the box.
    ASSERT_EQ(SetupSaveRegistryData(), 1);
    SetCtrlVal(panel, SETUP_PAN_DaqFilename, "");
    SetupLoadRegistryData();
    std::string name;
    ASSERT_EQ(SetupGetDaqFilename(&name), 1);
    EXPECT_EQ(name, path);
}

TEST_F(SetupPanel, AFileThatCannotBeReadGivesDefaultsAndIsNeverOverwritten)
{
    // A directory named DEDID.ini can neither be read as a file nor replaced. Loading falls back
    // to defaults and logs the name.
    fs::create_directory("DEDID.ini");
    std::string debug;
    SetDebugOutputSink([&](const std::string& text) { debug += text; });
    Start("");
    EXPECT_EQ(SetupGetNetName(), "TarvoNet");
    EXPECT_NE(debug.find("DEDID.ini"), std::string::npos) << debug;
    // Saving returns 0 with one popup naming the file, and the directory is left in place.
    EXPECT_EQ(SetupSaveRegistryData(), 0);
    ASSERT_EQ(MessagesShown().size(), 1u);
    EXPECT_NE(MessagesShown()[0].find("DEDID.ini"), std::string::npos);
    EXPECT_TRUE(fs::is_directory("DEDID.ini"));
}

TEST_F(SetupPanel, AMalformedFileIsReportedAndItsLinesSurviveASave)
{
    std::string debug;
    SetDebugOutputSink([&](const std::string& text) { debug += text; });
    // The line without "=" is counted as unreadable and reported. The valid item still reads, and
    // the bad line is written back on save.
    Start("[Config000]\r\nthis is no item\r\nCanNetName = \"Net0\"\r\n\r\n");
    EXPECT_NE(debug.find("DEDID.ini: lines that could not be read: 1; they are kept as they are"), std::string::npos)
        << debug;
    EXPECT_EQ(SetupGetNetName(), "Net0");
    ASSERT_EQ(SetupSaveRegistryData(), 1);
    EXPECT_NE(ReadFile("DEDID.ini").find("this is no item\r\n"), std::string::npos);
}

TEST(DaqFileDialog, OpensInTheFoldersOfTheNameOrOfTheProgram)
{
    // The dialog opens in the folder of the current name, with its trailing slash, or in the
    // program folder when the name is empty.
    EXPECT_EQ(DaqFileDialogDirectory("/data/run 1/a.mdf", "/opt/dedid/"), "/data/run 1/");
    EXPECT_EQ(DaqFileDialogDirectory("", "/opt/dedid/"), "/opt/dedid/");
}

}  // namespace
