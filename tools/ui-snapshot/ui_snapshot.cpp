// ui-snapshot DIR: renders every panel of the program offscreen into
// DIR/<PANEL>.png, the main panel with its tab pages, toolbar and some
// sample content, so that the layout can be reviewed without a display.
// Controls that a device description may show are shown.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/qt/qt_user_interface.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panel_handles.h"
#include "ui/panels.h"
#include "ui/toolbar.h"

namespace {

// Makes every control of the panel visible except timers and the controls named ERR_MSG,
// CallOnInit and CanNetName, which are left untouched.
void ShowEveryControl(int panel)
{
    for (const ControlDesc& control : PanelDescription(panel)->controls)
        if (control.kind != ControlKind::timer && control.name != "ERR_MSG" && control.name != "CallOnInit" &&
            control.name != "CanNetName")
            SetCtrlAttribute(panel, control.id, Attr::visible, 1);
}

// Fills the panels with fixed sample content. The page arguments come from main's pages vector,
// where TERMINAL is pages[1], PARAMLIST pages[2], MSG_PANEL pages[3] and DBG_PANEL pages[5].
void FillSamples(int main, int sys, int setup, int paramList, int msg, int dbg, int terminal)
{
    SetPanelAttribute(main, PanelAttr::title, "DEDID -- Example device -- default");
    for (const char* line : {"Setting pass param...\n", "IDENT{\nEXAMPLE ECU 1.0\n}\n", "Get CRC from device...\n",
                             "Got Flash CRC: 3A5F\n", "Info text saved successfully.\n"})
        SetCtrlVal(main, CAN_PANEL_Info_Out, line);
    SetCtrlVal(main, CAN_PANEL_StatusLine, "CAN-Bus OK");
    SetCtrlVal(main, CAN_PANEL_RX_LED, 1);
    SetCtrlVal(main, CAN_PANEL_DaqStatus, "DAQ-time: 01:02:03.004   DAQ-file size: 100.00 kB");
    for (const char* line :
         {" The XML Config file 'example.xml' was successfully loaded.\n",
          " The CAN filter for ID 0x101 was sucessfully opened\n", " Async timer was sucessfully created\n"})
        SetCtrlVal(sys, SYS_PANEL_TEXTBOX, line);
    InsertListItem(setup, SETUP_PAN_CanBaudrate, -1, "500 kBit/s", 0x1C);
    InsertListItem(setup, SETUP_PAN_TxMsgID, -1, "Parameter request", 0x100);
    InsertListItem(setup, SETUP_PAN_RxMsgID, -1, "Parameter answer", 0x101);
    SetCtrlVal(setup, SETUP_PAN_TxID, 0x100);
    SetCtrlVal(setup, SETUP_PAN_RxID, 0x101);

    InsertListItem(paramList, PARAMLIST_PAR_LIST, -1, "Operating values", 0);
    SetCtrlIndex(paramList, PARAMLIST_PAR_LIST, 1);
    const char* names[] = {"Temperature", "Operating hours", "Serial number", "Last service"};
    const char* values[] = {"25.000000", "1234", "0x0001E240", "13.12.2026 10:00:00"};
    const char* comments[] = {"Coolant temperature in deg C", "Hours since production", "Device serial number",
                              "Time stamp of the last service"};
    // The four rows are inserted before their cells are set. Cells are addressed as {column, row}
    // with rows counted from 1, so row index 0 fills table row 1.
    InsertTableRows(paramList, PARAMLIST_TABLE, -1, 4);
    for (int row = 0; row < 4; ++row) {
        SetTableCellVal(paramList, PARAMLIST_TABLE, {1, row + 1}, names[row]);
        SetTableCellVal(paramList, PARAMLIST_TABLE, {2, row + 1}, values[row]);
        SetTableCellVal(paramList, PARAMLIST_TABLE, {3, row + 1}, comments[row]);
    }
    // Colours the value cell of the second row, Operating hours.
    SetTableCellAttribute(paramList, PARAMLIST_TABLE, {2, 2}, CellAttr::text_color, 0x0000FF);

    InsertListItem(msg, MSG_PANEL_MSG_LIST, -1, " ID    | DLC | DATA                                  | COUNT", 0);
    InsertListItem(msg, MSG_PANEL_MSG_LIST, -1, " 0x201 | 8   | 01 | 02 | 03 | 04 | 05 | 06 | 07 | 08 |        125",
                   0x201);
    InsertListItem(msg, MSG_PANEL_MSG_LIST, -1, " 0x202 | 2   | 0A | FF | -- | -- | -- | -- | -- | -- |          3",
                   0x202);
    SetCtrlVal(dbg, DBG_PANEL_Table_Data, "Begin Table (short)\n   0 ;      1 ; 0x0001\n   1 ;  65534 ; 0xFFFE\n");
    SetCtrlVal(terminal, TERMINAL_RX_TEXT, "> help\nversion  show the firmware version\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui-snapshot DIR\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // The error_code form does not throw. A folder that cannot be created shows up later as render
    // failures and exit status 1.
    std::filesystem::create_directories(folder, error);
    // The last argument, 0, keeps any QT_QPA_PLATFORM already set in the environment. It has to be
    // set before UseQtUserInterface starts Qt, which reads the variable at that point.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    UseQtUserInterface(argc, argv, DedidPanelResources());

    const int main = LoadPanel(0, kPanelResourceFile, CAN_PANEL);
    const int sys = LoadPanel(0, kPanelResourceFile, SYS_PANEL);
    const int setup = LoadPanel(0, kPanelResourceFile, SETUP_PAN);
    std::vector<int> pages;
    // The order here fixes each page's tab index: MAIN_PARAM 0, TERMINAL 1, PARAMLIST 2, MSG_PANEL
    // 3, FLASH_PAN 4, DBG_PANEL 5. FillSamples and the render loop both rely on these indexes.
    for (int number : {MAIN_PARAM, TERMINAL, PARAMLIST, MSG_PANEL, FLASH_PAN, DBG_PANEL}) {
        pages.push_back(LoadPanel(0, kPanelResourceFile, number));
        InsertTabPageFromPanel(main, CAN_PANEL_TAB_AREA, pages.back());
        ShowEveryControl(pages.back());
    }
    Setsys_infoPanel(sys);
    gToolbar = InstallToolBar(main);
    ToolbarDimmStartDaq(0);
    FillSamples(main, sys, setup, pages[2], pages[3], pages[5], pages[1]);
    DisplayPanel(main);
    // Lets the main panel be shown and laid out before anything is rendered.
    ProcessSystemEvents();

    int failures = 0;
    // Each PNG in folder is named after the panel's description name. A failed render is counted,
    // and the remaining renders still run.
    auto render = [&](int panel) {
        const std::string path = (folder / (PanelDescription(panel)->name + ".png")).string();
        // Pending events are processed before each render, so a tab page that was just made active
        // is drawn in its current state.
        ProcessSystemEvents();
        if (!RenderPanelToPng(panel, path.c_str())) {
            std::fprintf(stderr, "cannot render %s\n", path.c_str());
            ++failures;
        } else {
            std::printf("%s\n", path.c_str());
        }
    };
    render(main);
    render(sys);
    render(setup);
    for (size_t i = 0; i < pages.size(); ++i) {
        // Page i is made the active tab before it is rendered, which matches the index it got when
        // it was inserted.
        SetActiveTabPage(main, CAN_PANEL_TAB_AREA, static_cast<int>(i));
        render(pages[i]);
    }
    // The first page is made active again before the interface is uninstalled.
    SetActiveTabPage(main, CAN_PANEL_TAB_AREA, 0);
    UninstallUserInterface();
    return failures == 0 ? 0 : 1;
}
