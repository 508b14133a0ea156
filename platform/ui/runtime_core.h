#pragma once
// Inside the run-time: the one store of panels, controls and toolbars behind
// uirt.h, and what backends ask of it. Locked by one mutex; callbacks never
// run while it is held.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/control_state.h"

namespace uirt {

struct Store {
    std::mutex mutex;
    std::unique_ptr<UiBackend> backend;
    std::vector<PanelDesc> resources;
    std::map<int, PanelState> panels;
    std::map<int, ToolbarState> toolbars;
    int nextHandle = 1;
    // Controls changed since the widgets last looked: (panel, control id);
    // control id 0 stands for the panel's own attributes.
    std::set<std::pair<int, int>> dirty;
    bool refreshRequested = false;
    // Posted work for the user-interface thread.
    std::vector<std::function<void()>> posted;
    bool timersSuspended = false;
};

Store& TheStore();
UiBackend* Backend();  // null when none is installed

// Marks a control for the next refresh pass and asks the backend for one.
// Called with the store locked.
void MarkDirty(Store& store, int panel, int control);

// Lookups with the store locked; null when absent.
PanelState* FindPanel(Store& store, int panel);
ControlState* FindControlState(Store& store, int panel, int control, int* error);

// Runs work(ControlState&) with the store locked and returns its result; when
// changes is set and the work succeeded (>= 0) the control is marked for the
// widgets. The lookup error when there is no such panel or control.
template <typename Work>
int WithControl(int panel, int control, bool changes, Work work)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    int error = 0;
    ControlState* state = FindControlState(store, panel, control, &error);
    if (!state)
        return error;
    const int result = work(*state);
    if (changes && result >= 0)
        MarkDirty(store, panel, control);
    return result;
}

// ---- For backends (user-interface thread)
// Controls changed since the last call, in no particular order.
std::vector<std::pair<int, int>> TakeDirtyControls();
// A copy of what a widget shows of a control (see TakeTextBoxUpdate for text).
std::optional<ControlView> CopyControlState(int panel, int control);
std::optional<PanelState> CopyPanelState(int panel);  // without the controls
struct TextBoxUpdate {
    bool reset = false;  // replace the whole text with text, else append text
    std::string text;
};
TextBoxUpdate TakeTextBoxUpdate(int panel, int control);
std::optional<ToolbarState> CopyToolbarState(int toolbar);
// What the user did in a widget: the store takes the value (no refresh back).
void UserChangedValue(int panel, int control, const UiValue& value);
void UserChangedCell(int panel, int control, Cell cell, const UiValue& value);
void UserChangedTab(int panel, int control, int pageIndex);
void UserMovedPanel(int panel, int top, int left, int width, int height);
// Runs posted work and due timers; the seconds until the next timer is due.
void RunPostedWork();
void RunDueTimers();
std::optional<double> SecondsToNextTimer();
// The panel description of a resource number.
const PanelDesc* ResourceDescription(int panelNumber);
// Drops the scripted popup answers and the record of popups shown: a newly
// installed run-time starts without them.
void ForgetPopups();

}  // namespace uirt
