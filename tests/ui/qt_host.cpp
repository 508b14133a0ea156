// A small program that shows the panels on the Qt run-time the way the
// windowed program sets them up, with a few callbacks bound, and listens for
// automation when DEDID_AUTOMATION names a socket path. Tests drive it to
// exercise the Qt side end to end.
#include <atomic>
#include <string>
#include <thread>

#include "platform/ui/automation.h"
#include "platform/ui/process.h"
#include "platform/ui/qt/qt_user_interface.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panels.h"

namespace {

int Quit(int, int, int event, void*, int, int)
{
    if (event == kEventCommit)
        QuitUserInterface(0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    UseQtUserInterface(argc, argv, DedidPanelResources());
    const int main = LoadPanel(0, kPanelResourceFile, CAN_PANEL);
    const int sys = LoadPanel(0, kPanelResourceFile, SYS_PANEL);
    for (int number : {MAIN_PARAM, TERMINAL, PARAMLIST, MSG_PANEL, FLASH_PAN, DBG_PANEL})
        InsertTabPageFromPanel(main, CAN_PANEL_TAB_AREA, LoadPanel(0, kPanelResourceFile, number));
    for (int page : {5, 3, 4})
        SetTabPageVisible(main, CAN_PANEL_TAB_AREA, page, false);

    BindCtrlCallback("CancelCallback", Quit);
    BindMenuCallback("ExitCallback", [](int, int, void*, int) { return QuitUserInterface(0); });
    BindCtrlCallback("ClearInfoClb", [](int panel, int, int event, void*, int, int) {
        return event == kEventCommit ? ResetTextBox(panel, CAN_PANEL_Info_Out, "") : 0;
    });
    BindMenuCallback("SysInfoCallback", [sys](int, int, void*, int) { return DisplayPanel(sys); });
    BindCtrlCallback("SysCancelCallback", [](int panel, int, int event, void*, int, int) {
        return event == kEventCommit ? HidePanel(panel) : 0;
    });
    BindMenuCallback("AboutCallback", [](int, int, void*, int) {
        return MessagePopup("LabWindows CVI Application", "Version SW-ZUNEP-DEDID-02-00-02");
    });
    int ticks = 0;
    BindCtrlCallback("TimerCallback", [&ticks](int panel, int, int event, void*, int, int) {
        if (event == kEventTimerTick)
            SetCtrlVal(panel, CAN_PANEL_DaqStatus, "ticks " + std::to_string(++ticks));
        return 0;
    });
    // The terminal's send line echoes into the receive box from another
    // thread, as device output arrives from the receive thread.
    BindCtrlCallback("termClb", [](int panel, int control, int event, void*, int, int) {
        if (event != kEventCommit)
            return 0;
        std::string line;
        GetCtrlVal(panel, control, &line);
        SetCtrlVal(panel, control, "");
        std::thread([panel, line] {
            for (int i = 0; i < 1000; ++i)
                SetCtrlVal(panel, TERMINAL_RX_TEXT, line + " " + std::to_string(i) + "\n");
        }).detach();
        return 0;
    });
    HandleTerminationSignals([] { QuitUserInterface(0); });
    if (StartAutomationFromEnvironment() != 0)
        return 3;

    SetCtrlAttribute(main, CAN_PANEL_TIMER, Attr::interval, 0.05);
    SetCtrlAttribute(main, CAN_PANEL_TIMER, Attr::enabled, 1);
    DisplayPanel(main);
    const int code = RunUserInterface();
    StopAutomation();
    UninstallUserInterface();
    return code;
}
