// Every panel of the program loads, and carries every control and menu item
// the program's code names, of the right kind, with its label and callback.
#include <map>

#include "platform/ui/panel_model.h"
#include "tests/ui/headless_fixture.h"

namespace {

using K = ControlKind;

// One control a panel must carry: its name in the resource, its kind, and optionally its label and
// the name of the callback bound to it.
struct Expected {
    const char* control;
    ControlKind kind;
    const char* label;     // nullptr: any
    const char* callback;  // nullptr: none or any
};

// Maps each panel number to the controls the program looks up on it; a panel may carry more, since
// the test only searches for each listed name.
const std::map<int, std::vector<Expected>>& ExpectedControls()
{
    // Built once, on the first call, as a function-local static and handed out by reference.
    static const std::map<int, std::vector<Expected>> expected{
        {CAN_PANEL,
         {{"CANCEL", K::button, "Cancel", "CancelCallback"},
          {"Info_Out", K::text_box, "Info", nullptr},
          {"CLEAR_INFO", K::button, "Clear Info Window", "ClearInfoClb"},
          {"StatusLine", K::string, "CAN-Status:", nullptr},
          {"HEARTBEAT", K::timer, "Heartbeat", "HeartbeatClb"},
          {"TIMER", K::timer, "General timer", "TimerCallback"},
          {"RX_LED", K::led, "Rx", nullptr},
          {"DATA_ACQUISITION_LED", K::led, "Data is recorded", nullptr},
          {"TX_LED", K::led, "Tx", nullptr},
          {"DaqStatus", K::string, nullptr, nullptr},
          {"ERR_MSG", K::list_box, "Error Messages (hidden)", nullptr},
          {"TAB_AREA", K::tab, nullptr, nullptr},
          {"INFO_COPY", K::button, "Copy to Clipboard", "CopyInfoClb"}}},
        {SYS_PANEL,
         {{"TEXTBOX", K::text_box, nullptr, nullptr},
          {"OKBUTTON", K::button, "OK", "SysCancelCallback"},
          {"COMMANDBUTTON", K::button, nullptr, "SysCancelCallback"},
          {"SETUPBUTTON", K::button, nullptr, "SysSetupCallback"},
          {"ScanTimer", K::timer, nullptr, "ScanTarvoDevice"}}},
        {SETUP_PAN,
         {{"ConfigSet", K::ring, "Configuration Set:", "ConfigSetCallback"},
          {"NewConfig", K::button, "New", "NewConfigCallback"},
          {"DeleteConfig", K::button, "Delete", "DeleteConfigCalllback"},
          {"DefaultConfig", K::check_box, "config set is default", "SetDefaultConfig"},
          {"CanHardware", K::ring, "CAN Hardware:", "CanHardware_CB"},
          {"CanNetName", K::string, "PCAN Net Name:", nullptr},
          {"CheckDongleID", K::check_box, "Check CAN dongle ID", "CheckDongleIdCallback"},
          {"CanDongleID", K::numeric, "", nullptr},
          {"CanBaudrate", K::ring, "CAN Baudrate:", nullptr},
          {"TxMsgID", K::ring, "tx Msg ID:", "TxMsgIdCallback"},
          {"TxID", K::numeric, nullptr, "TxIdCallback"},
          {"RxMsgID", K::ring, "rx Msg ID:", "RxMsgIdCallback"},
          {"RxID", K::numeric, nullptr, "RxIdCallback"},
          {"TxAfterRx", K::check_box, "Send only after receive", nullptr},
          {"TxDaqFileType", K::ring, "DAQ Filetype:", nullptr},
          {"DaqFilename", K::string, "DAQ Filename:", nullptr},
          {"DaqFileNameBtn", K::button, "Filename", "SetupFilenameCallback"},
          {"MaxDaqSize", K::numeric, "Max DAQ Filesize [MB]:", nullptr},
          {"AutoLogging", K::check_box, "Enable Autologging", nullptr},
          {"AutoWindowsPosition", K::check_box, "Auto Load Windows Position", nullptr},
          {"CallOnInit", K::check_box, "Hidden Flag (CallOnInit)", nullptr},
          {"SetupOk", K::button, "OK", "SetupOkCallback"},
          {"SetupCancel", K::button, "Cancel", "SetupCancelCallback"}}},
        {MAIN_PARAM,
         {{"LOGIN", K::button, nullptr, "ClbUser"},
          {"LOGOUT", K::button, nullptr, "ClbUser"},
          {"GET_PARAM_SW", K::button, nullptr, "ClbParamDefault"},
          {"UPDATE_RESET", K::button, nullptr, "ClbParamDefault"},
          {"UPDATE_FW", K::button, nullptr, "ClbParamDefault"},
          {"RESET", K::button, nullptr, "ClbParamDefault"},
          {"GET_IDENT", K::button, nullptr, "ClbParamDefault"},
          {"GET_ERROR", K::button, nullptr, "ClbParamDefault"},
          {"SR_NUM_GET", K::button, nullptr, "ClbParamDefault"},
          {"SR_NUM_SET", K::button, nullptr, "ClbParamDefault"},
          {"GET_EV_CONFIG", K::button, nullptr, "ClbParamDefault"},
          {"SET_EV_CONFIG", K::button, nullptr, "ClbParamDefault"},
          {"PROD_DAT_GET", K::button, nullptr, "ClbParamDefault"},
          {"PROD_DAT_SET", K::button, nullptr, "ClbParamDefault"},
          {"PARAM_SW", K::string, nullptr, nullptr},
          {"SR_NUM", K::numeric, nullptr, nullptr},
          {"PROD_DAT_D", K::numeric, nullptr, nullptr},
          {"PROD_DAT_M", K::numeric, nullptr, nullptr},
          {"PROD_DAT_Y", K::numeric, nullptr, nullptr},
          {"EV_LEVEL", K::numeric, nullptr, nullptr},
          {"EV_CAT0", K::check_box, nullptr, nullptr},
          {"EV_CAT5", K::check_box, nullptr, nullptr}}},
        {PARAMLIST,
         {{"TABLE", K::table, nullptr, "clbParamListChange"},
          {"GET", K::button, nullptr, "clbParamListChange"},
          {"SET", K::button, nullptr, "clbParamListChange"},
          {"PAR_LIST", K::ring, nullptr, "clbParamListChange"},
          {"GET_CONT", K::check_box, nullptr, "clbParamListChange"},
          {"PERIOD", K::numeric, nullptr, "clbParamListChange"},
          {"TIMER", K::timer, nullptr, "clbParamListChange"}}},
        {MSG_PANEL, {{"MSG_LIST", K::list_box, nullptr, nullptr}, {"RESET", K::button, nullptr, "ClbResetCounter"}}},
        {FLASH_PAN,
         {{"FLASH_ON", K::button, "Enter Flash Mode", "ClbFlash"},
          {"FLASH_OFF", K::button, "Exit Flash Mode", "ClbFlash"},
          {"ERASE", K::button, "Erase", "ClbFlash"},
          {"GET_CRC", K::button, "Get Flash CRC", "ClbFlash"},
          {"LOAD", K::button, "Open HEX File...", "LoadFile"},
          {"VIEW", K::button, "View Memory", "ClbFlash"},
          {"PROG", K::button, "Program to device", "ClbFlash"},
          {"PING", K::button, "Ping", "ClbFlash"},
          {"BLANK", K::button, "Blank Check", "ClbFlash"},
          {"PROGBAR", K::progress_bar, "Progress:", nullptr}}},
        {DBG_PANEL,
         {{"CUST_PAR_LIST", K::ring, nullptr, "ClbCustParam"},
          {"CUST_PAR_GET", K::button, nullptr, "ClbCustParam"},
          {"CUST_PAR_SET", K::button, nullptr, "ClbCustParam"},
          {"CUST_PAR_DATA", K::numeric, nullptr, nullptr},
          {"DBG_PARAM_GET", K::button, nullptr, "ClbDbgParam"},
          {"DBG_PARAM_SET", K::button, nullptr, "ClbDbgParam"},
          {"DBG_PARAM_NR", K::numeric, nullptr, nullptr},
          {"DBG_PARAM_DATA", K::numeric, nullptr, nullptr},
          {"SW0", K::check_box, nullptr, "ClbDebugIo"},
          {"SW15", K::check_box, nullptr, "ClbDebugIo"},
          {"LED0", K::led, nullptr, "ClbDebugIo"},
          {"LED15", K::led, nullptr, "ClbDebugIo"},
          {"DBG_IO_GET", K::button, nullptr, "ClbDebugIo"},
          {"CUST_ADDR_LIST", K::ring, nullptr, "ClbCusAddrList"},
          {"TABLE_TYPE", K::numeric, nullptr, nullptr},
          {"TABLE_LENGTH", K::numeric, nullptr, nullptr},
          {"TABLE_ADDRESS", K::numeric, nullptr, nullptr},
          {"UDT_TABLE", K::button, nullptr, "ParamTableGetClb"},
          {"Table_Data", K::text_box, nullptr, nullptr},
          {"TABLE_COPY", K::button, nullptr, "ClbParamTableCopy"}}},
        {TERMINAL, {{"RX_TEXT", K::text_box, nullptr, nullptr}, {"TX_TEXT", K::string, nullptr, "termClb"}}},
    };
    return expected;
}

using PanelResources = HeadlessUi;

// Loads every listed panel and, for each listed control, finds it by name and compares its kind,
// label and callback name.
TEST_F(PanelResources, EveryPanelLoadsWithEveryNamedControl)
{
    for (const auto& [number, controls] : ExpectedControls()) {
        const int panel = load(number);
        // The parsed description behind the loaded handle holds each control's kind and callback
        // name.
        const PanelDesc* desc = PanelDescription(panel);
        ASSERT_NE(desc, nullptr);
        for (const Expected& expected : controls) {
            // Every check runs in one loop, so failure messages carry the panel and control name.
            SCOPED_TRACE(desc->name + "/" + expected.control);
            const int id = FindControl(panel, expected.control);
            // A missing name gives a non-positive id and ends the test, because the id is then
            // used to index the description.
            ASSERT_GT(id, 0);
            // Control ids are positions in the description's control list counted from 1, so id 1
            // is controls[0].
            const ControlDesc& control = desc->controls[id - 1];
            // On a mismatch the actual kind is printed by name.
            EXPECT_EQ(control.kind, expected.kind) << ControlKindName(control.kind);
            if (expected.label) {
                UiValue label;
                // The label is read through the run-time attribute, so the test checks what the
                // program would see and not only the parsed text.
                ASSERT_EQ(GetCtrlAttribute(panel, id, Attr::label, &label), 0);
                EXPECT_EQ(label.asText(), expected.label);
            }
            if (expected.callback) {
                // The callback is compared as the name stored in the resource; no function needs
                // to be bound for this.
                EXPECT_EQ(control.callback, expected.callback);
            }
        }
    }
}

// The generated constants must equal the ids that lookup by name returns, checked for a sample of
// controls on three panels.
TEST_F(PanelResources, ConstantsNameTheControlsTheyNumber)
{
    const int main = load(CAN_PANEL);
    EXPECT_EQ(FindControl(main, "Info_Out"), CAN_PANEL_Info_Out);
    EXPECT_EQ(FindControl(main, "TAB_AREA"), CAN_PANEL_TAB_AREA);
    const int setup = load(SETUP_PAN);
    EXPECT_EQ(FindControl(setup, "CallOnInit"), SETUP_PAN_CallOnInit);
    const int dbg = load(DBG_PANEL);
    EXPECT_EQ(FindControl(dbg, "Table_Data"), DBG_PANEL_Table_Data);
}

// Every panel except CAN_PANEL must report its title through the panel title attribute.
TEST_F(PanelResources, PanelsHaveTheirTitles)
{
    const std::map<int, std::string> titles{{SYS_PANEL, "System Information"}, {SETUP_PAN, "Setup"},
                                            {MAIN_PARAM, "Main Parameter"},    {TERMINAL, "Terminal"},
                                            {PARAMLIST, "Parameter List"},     {MSG_PANEL, "Debug Messages"},
                                            {FLASH_PAN, "Flash Download"},     {DBG_PANEL, "Debug Parameters"}};
    for (const auto& [number, title] : titles) {
        UiValue value;
        // Each panel is loaded inside the loop just to read its title.
        ASSERT_EQ(GetPanelAttribute(load(number), PanelAttr::title, &value), 0);
        EXPECT_EQ(value.asText(), title);
    }
}

// The main panel's menu bar, named MAIN, must hold exactly the ten listed items, each with its
// text and callback name.
TEST_F(PanelResources, MainMenuHasEveryItemWithItsText)
{
    const int main = load(CAN_PANEL);
    const PanelDesc* desc = PanelDescription(main);
    EXPECT_EQ(desc->menuBar, "MAIN");
    // The menu bar handle is the panel's own handle.
    EXPECT_EQ(GetPanelMenuBar(main), main);
    const std::vector<std::tuple<int, std::string, std::string>> items{
        {MAIN_SAVE_INFO, "Save Info text...", "SaveInfoTextCallback"},
        {MAIN_EXIT, "Exit", "ExitCallback"},
        {MAIN_LOAD_POSPANEL, "Load Windows Position", "PospanelReadCallback"},
        {MAIN_SAVE_POSPANEL, "Save Windows Position", "PospanelWriteCallback"},
        {MAIN_READ_PARAMS, "Read all parameters...", "ReadParamListCallback"},
        {MAIN_SCAN, "Scan TARVO Device...", "ScanCallback"},
        {MAIN_SETUP, "Setup...", "SetupCallback"},
        {MAIN_SYS_INFO, "System Information", "SysInfoCallback"},
        {MAIN_CAN_SYSTEM, "PEAK CAN-System", "CANSystemCallback"},
        {MAIN_ABOUT_CVI, "About CVI Application", "AboutCallback"}};
    // Comparing sizes first rules out extra items and keeps the indexing below inside the list.
    ASSERT_EQ(desc->menuItems.size(), items.size());
    for (const auto& [id, text, callback] : items) {
        // Menu item ids index menuItems from 1, as control ids do.
        EXPECT_EQ(desc->menuItems[id - 1].text, text);
        EXPECT_EQ(desc->menuItems[id - 1].callback, callback);
    }
}

// Values, visibility and ring items must come from the resource alone; no program code sets them
// here.
TEST_F(PanelResources, InitialValuesAndItemsComeFromTheResource)
{
    const int main = load(CAN_PANEL);
    std::string text;
    ASSERT_EQ(GetCtrlVal(main, CAN_PANEL_DaqStatus, &text), 0);
    EXPECT_EQ(text, "DAQ-time: 00:00:00.000");
    UiValue hidden;
    // ERR_MSG starts invisible, so its visible attribute reads back as 0.
    GetCtrlAttribute(main, CAN_PANEL_ERR_MSG, Attr::visible, &hidden);
    EXPECT_EQ(hidden.asInt(), 0);

    const int setup = load(SETUP_PAN);
    ASSERT_EQ(GetCtrlVal(setup, SETUP_PAN_CanNetName, &text), 0);
    EXPECT_EQ(text, "TarvoNet");
    int size = 0;
    ASSERT_EQ(GetCtrlVal(setup, SETUP_PAN_MaxDaqSize, &size), 0);
    EXPECT_EQ(size, 500);
    // Setting the ring by the value "none" selects the item labelled "pcan Net", which shows that
    // item values and labels differ.
    ASSERT_EQ(SetCtrlVal(setup, SETUP_PAN_CanHardware, "none"), 0);
    std::string label;
    int index = -1;
    GetCtrlIndex(setup, SETUP_PAN_CanHardware, &index);
    // The label is looked up at the index that the value just set selected.
    GetLabelFromIndex(setup, SETUP_PAN_CanHardware, index, &label);
    EXPECT_EQ(label, "pcan Net");
    // Index 1, the second item of the DAQ file type ring, is labelled "MDF (Binary)".
    GetLabelFromIndex(setup, SETUP_PAN_TxDaqFileType, 1, &label);
    EXPECT_EQ(label, "MDF (Binary)");

    const int dbg = load(DBG_PANEL);
    UiValue value;
    ASSERT_EQ(GetValueFromIndex(dbg, DBG_PANEL_CUST_PAR_LIST, 0, &value), 0);
    // Item values compare as UiValue; here it is the text "empty" at index 0.
    EXPECT_EQ(value, UiValue("empty"));
    const int list = load(PARAMLIST);
    ASSERT_EQ(GetCtrlVal(list, PARAMLIST_PAR_LIST, &value), 0);
    // The parameter list ring starts with the value -1.
    EXPECT_EQ(value.asInt(), -1);
}

// Controls on MAIN_PARAM load invisible, including EV_CAT3, which the expected list does not name;
// four of them are checked.
TEST_F(PanelResources, MainParamControlsStartHiddenUntilTheDescriptionShowsThem)
{
    const int panel = load(MAIN_PARAM);
    for (int control : {MAIN_PARAM_PARAM_SW, MAIN_PARAM_SR_NUM_SET, MAIN_PARAM_EV_CAT3, MAIN_PARAM_UPDATE_FW}) {
        UiValue visible;
        ASSERT_EQ(GetCtrlAttribute(panel, control, Attr::visible, &visible), 0);
        EXPECT_EQ(visible.asInt(), 0) << control;
    }
}

TEST_F(PanelResources, UnknownPanelsAndFilesAreRefused)
{
    // An unknown panel number and another resource file name both give kUiNoResource.
    EXPECT_EQ(LoadPanel(0, kPanelResourceFile, 99), kUiNoResource);
    EXPECT_EQ(LoadPanel(0, "other.uir", CAN_PANEL), kUiNoResource);
    // Only the file name counts, so the resource loads from any folder path that ends in
    // DEDID.uir.
    EXPECT_GT(LoadPanel(0, "/any/folder/DEDID.uir", CAN_PANEL), 0);
}

// Each text makes the parse result false: an unclosed element, a ui element with no widget, and a
// widget without a panel number.
TEST(PanelModel, MalformedResourcesGiveAReason)
{
    EXPECT_FALSE(ParsePanelResource("<ui><widget class='QWidget' name='X'>"));
    EXPECT_FALSE(ParsePanelResource("<ui/>"));
    EXPECT_FALSE(ParsePanelResource("<ui><widget class='QWidget' name='X'/></ui>"));  // no panel number
}

}  // namespace
