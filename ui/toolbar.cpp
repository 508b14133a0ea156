/*
 * Builds the two-button acquisition toolbar and switches the dimming of its buttons with the
 * acquisition state. InstallToolBar only returns the handle. ToolbarDimmStartDaq acts on gToolbar,
 * so the caller must store the handle there first.
 */
#include "ui/toolbar.h"

#include <cstdint>

#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/info_line.h"
#include "ui/panel_handles.h"

int gToolbar = 0;

namespace {

constexpr int kStartButton = 1;
constexpr int kStopButton = 2;

}  // namespace

int InstallToolBar(int panel)
{
    const int toolbar = NewToolbar(panel);
    // Each button must get the index the dimming calls use (1, then 2). Any other index counts as
    // a failure, just like a failed NewToolbar.
    const bool made =
        toolbar > 0 &&
        AddToolbarButton(toolbar, "Start data acquisition", "startTrace.ico", "StartStopAcquisitionCallback",
                         reinterpret_cast<void*>(intptr_t{1})) == kStartButton &&
        AddToolbarButton(toolbar, "Stop data acquisition", "stopTrace.ico", "StartStopAcquisitionCallback",
                         reinterpret_cast<void*>(intptr_t{2})) == kStopButton;
    if (!made) {
        if (toolbar > 0)
            DiscardToolbar(toolbar);
        InfoLine(" Toolbar Error\n");
        return 0;
    }
    SetToolbarButtonDimmed(toolbar, kStartButton, true);
    SetToolbarButtonDimmed(toolbar, kStopButton, true);
    return toolbar;
}

void ToolbarDimmStartDaq(int state)
{
    // State 1 dims Start (1 >= 1) and leaves Stop enabled, because 1 is neither <= 0 nor >= 2.
    SetToolbarButtonDimmed(gToolbar, kStartButton, state >= 1);
    SetToolbarButtonDimmed(gToolbar, kStopButton, state <= 0 || state >= 2);
}
