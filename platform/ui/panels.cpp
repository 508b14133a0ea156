// Panels, control values and attributes in the run-time's store.
#include <algorithm>
#include <filesystem>

#include "platform/ui/runtime_core.h"

namespace uirt {

// A function-local static, built on the first call. Every panel, control and resource table lives
// here, and the functions below that touch it take store.mutex first.
Store& TheStore()
{
    static Store store;
    return store;
}

// Reads the backend pointer without taking the lock. It is null until a backend has been
// installed.
UiBackend* Backend()
{
    return TheStore().backend.get();
}

// The caller must already hold store.mutex, because this function does not lock. Control 0 stands
// for the panel itself, as SetPanelAttribute uses it. Only the first mark after a
// TakeDirtyControls asks the backend for a refresh; later marks just add pairs until the flag is
// cleared again.
void MarkDirty(Store& store, int panel, int control)
{
    store.dirty.insert({panel, control});
    if (!store.refreshRequested && store.backend) {
        store.refreshRequested = true;
        store.backend->refreshNeeded();
    }
}

// Expects store.mutex to be held and returns null for an unknown handle, so the caller picks the
// error code.
PanelState* FindPanel(Store& store, int panel)
{
    auto found = store.panels.find(panel);
    return found == store.panels.end() ? nullptr : &found->second;
}

// Control numbers are 1-based, so control 1 is controls[0]. On a panel with 3 controls, both 0 and
// 4 give kUiBadControl. On success *error is reset to 0.
ControlState* FindControlState(Store& store, int panel, int control, int* error)
{
    PanelState* state = FindPanel(store, panel);
    if (!state) {
        *error = kUiBadPanel;
        return nullptr;
    }
    if (control < 1 || control > static_cast<int>(state->controls.size())) {
        *error = kUiBadControl;
        return nullptr;
    }
    *error = 0;
    return &state->controls[control - 1];
}

// Finds a resource by a linear scan, and the first one with the number wins. PanelState and
// ControlState keep pointers into store.resources, so that vector must not change while panels are
// loaded. The function does not lock; LoadPanel calls it under the lock.
const PanelDesc* ResourceDescription(int panelNumber)
{
    for (const PanelDesc& desc : TheStore().resources)
        if (desc.number == panelNumber)
            return &desc;
    return nullptr;
}

// Takes a snapshot of the marks and clears them in one locked step. Clearing refreshRequested lets
// the next MarkDirty call refreshNeeded again.
std::vector<std::pair<int, int>> TakeDirtyControls()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    std::vector<std::pair<int, int>> dirty(store.dirty.begin(), store.dirty.end());
    store.dirty.clear();
    store.refreshRequested = false;
    return dirty;
}

// Returns a copy sliced down to the ControlView base, so the caller can read it after the lock is
// released. The error code is dropped, and a bad panel or control gives nullopt.
std::optional<ControlView> CopyControlState(int panel, int control)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    int error = 0;
    const ControlState* state = FindControlState(store, panel, control, &error);
    if (!state)
        return std::nullopt;
    return static_cast<const ControlView&>(*state);
}

// Copies the panel fields one by one and leaves copy.controls empty. Callers read controls through
// CopyControlState.
std::optional<PanelState> CopyPanelState(int panel)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const PanelState* state = FindPanel(store, panel);
    if (!state)
        return std::nullopt;
    PanelState copy;
    copy.handle = state->handle;
    copy.desc = state->desc;
    copy.title = state->title;
    copy.visible = state->visible;
    copy.popup = state->popup;
    copy.bgColor = state->bgColor;
    copy.top = state->top;
    copy.left = state->left;
    copy.width = state->width;
    copy.height = state->height;
    copy.menuDimmed = state->menuDimmed;
    copy.hostPanel = state->hostPanel;
    return copy;
}

// Hands out pending text-box changes once each. After a reset it returns the whole text; otherwise
// it returns only what was appended since the last call. Either way the pending state is then
// cleared. The control kind is not checked, and a bad panel or control gives a default update.
TextBoxUpdate TakeTextBoxUpdate(int panel, int control)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    int error = 0;
    ControlState* state = FindControlState(store, panel, control, &error);
    TextBoxUpdate update;
    if (!state)
        return update;
    update.reset = state->text.pendingReset;
    update.text = update.reset ? state->text.text() : std::move(state->text.pendingAppend);
    // Clearing after the std::move leaves pendingAppend surely empty, whatever the move left
    // behind.
    state->text.pendingAppend.clear();
    state->text.pendingLines = 0;
    state->text.pendingReset = false;
    return update;
}

// Stores a value the user entered and does not mark the control dirty. For rings and list boxes
// the value is an item index: with items A=10 and B=20, a value of 1 selects B and stores 20. An
// index out of range is ignored.
void UserChangedValue(int panel, int control, const UiValue& value)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    int error = 0;
    ControlState* state = FindControlState(store, panel, control, &error);
    if (!state)
        return;
    if (state->desc->kind == ControlKind::ring || state->desc->kind == ControlKind::list_box) {
        const int index = static_cast<int>(value.asInt());
        if (index >= 0 && index < static_cast<int>(state->items.size())) {
            state->selected = index;
            state->value = state->items[index].value;
        }
        return;
    }
    state->value = value;
}

// Keeps the geometry the window reports, so GetPanelAttribute returns it. No dirty mark is made.
void UserMovedPanel(int panel, int top, int left, int width, int height)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    if (PanelState* state = FindPanel(store, panel)) {
        state->top = top;
        state->left = left;
        state->width = width;
        state->height = height;
    }
}

}  // namespace uirt

using namespace uirt;

namespace {

// desc points into the resource PanelDesc. selected is -1 when there are no items. The first timer
// tick is set one interval after load whether or not the timer is enabled: with an interval of
// 0.5, that is half a second after LoadPanel. A text box keeps its initial text in the text buffer
// and gets an empty value, and GetCtrlVal reads the buffer.
ControlState ControlFromDesc(const ControlDesc& desc)
{
    ControlState state;
    state.desc = &desc;
    state.value = desc.value;
    state.label = desc.label;
    state.visible = desc.visible;
    state.dimmed = desc.dimmed;
    state.readOnly = desc.readOnly;
    state.style = desc.style;
    state.minimum = desc.minimum;
    state.maximum = desc.maximum;
    state.items = desc.items;
    state.selected = desc.items.empty() ? -1 : 0;
    state.interval = desc.interval;
    state.enabled = desc.timerEnabled;
    state.nextTick = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(desc.interval));
    state.onColor = desc.onColor;
    state.offColor = desc.offColor;
    if (desc.kind == ControlKind::text_box) {
        state.text.reset(desc.value.asText(), state.maxLines);
        state.value = std::string();
    }
    return state;
}

// Clamps a numeric value into the control's range and data type.
UiValue NumericValue(const ControlState& state, const UiValue& value)
{
    // The value is coerced to the data type first, then compared, and a bound that is used is
    // coerced too. With a minimum of 0, a value of -3 becomes 0 in the control's type.
    UiValue typed = CoerceToType(value, state.style.type);
    const double number = typed.asDouble();
    if (number < state.minimum)
        typed = CoerceToType(UiValue(state.minimum), state.style.type);
    else if (number > state.maximum)
        typed = CoerceToType(UiValue(state.maximum), state.style.type);
    return typed;
}

}  // namespace

// parentPanel is ignored. Only the file name of resourceFile is compared with kPanelResourceFile;
// the panel itself comes from the resources given at install. Each load takes a new handle from
// nextHandle. The backend is told after the lock is released, and the function returns the handle
// or a negative error.
int LoadPanel(int parentPanel, const char* resourceFile, int panelNumber)
{
    (void)parentPanel;
    Store& store = TheStore();
    int handle = 0;
    {
        std::lock_guard lock(store.mutex);
        if (!store.backend)
            return kUiNoRunTime;
        if (!resourceFile || std::filesystem::path(resourceFile).filename() != kPanelResourceFile)
            return kUiNoResource;
        const PanelDesc* desc = ResourceDescription(panelNumber);
        if (!desc)
            return kUiNoResource;
        handle = store.nextHandle++;
        PanelState& panel = store.panels[handle];
        panel.handle = handle;
        panel.desc = desc;
        panel.title = desc->title;
        panel.menuDimmed.assign(desc->menuItems.size(), false);
        for (const ControlDesc& control : desc->controls)
            panel.controls.push_back(ControlFromDesc(control));
    }
    store.backend->panelLoaded(handle);
    return handle;
}

// Goes through SetPanelAttribute, and so through ShowPanel with popup false, which clears a popup
// flag that was set.
int DisplayPanel(int panel)
{
    return SetPanelAttribute(panel, PanelAttr::visible, 1);
}

int HidePanel(int panel)
{
    return SetPanelAttribute(panel, PanelAttr::visible, 0);
}

namespace {

// Shows or hides a panel, modal while it is a popup.
int ShowPanel(int panel, bool visible, bool popup)
{
    // Records the flags under the lock, then tells the backend after the lock is released.
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        PanelState* state = FindPanel(store, panel);
        if (!state)
            return kUiBadPanel;
        state->visible = visible;
        state->popup = popup;
    }
    store.backend->panelShown(panel, visible, popup);
    return 0;
}

}  // namespace

int InstallPopup(int panel)
{
    return ShowPanel(panel, true, true);
}

int RemovePopup(int panel)
{
    return ShowPanel(panel, false, false);
}

// The backend is told while the panel still exists in the store, and only then is it erased. Tab
// pages that held this panel are set to 0, and toolbars on it are removed.
int DiscardPanel(int panel)
{
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (!FindPanel(store, panel))
            return kUiBadPanel;
    }
    store.backend->panelDiscarded(panel);
    std::lock_guard lock(store.mutex);
    store.panels.erase(panel);
    for (auto& [handle, state] : store.panels)
        for (ControlState& control : state.controls)
            for (size_t i = 0; i < control.pages.size(); ++i)
                if (control.pages[i] == panel)
                    control.pages[i] = 0;
    std::erase_if(store.toolbars, [panel](const auto& entry) { return entry.second.panel == panel; });
    return 0;
}

// Visibility is handled on its own through ShowPanel, which tells the backend at once. Every other
// attribute marks the panel with control 0, so the window picks it up on its next refresh.
int SetPanelAttribute(int panel, PanelAttr attribute, const UiValue& value)
{
    if (attribute == PanelAttr::visible)
        return ShowPanel(panel, value.asInt() != 0, false);
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        PanelState* state = FindPanel(store, panel);
        if (!state)
            return kUiBadPanel;
        switch (attribute) {
        case PanelAttr::title: state->title = value.asText(); break;
        case PanelAttr::visible: break;
        case PanelAttr::background_color: state->bgColor = static_cast<int>(value.asInt()); break;
        case PanelAttr::top: state->top = static_cast<int>(value.asInt()); break;
        case PanelAttr::left: state->left = static_cast<int>(value.asInt()); break;
        case PanelAttr::width: state->width = static_cast<int>(value.asInt()); break;
        case PanelAttr::height: state->height = static_cast<int>(value.asInt()); break;
        }
        MarkDirty(store, panel, 0);
    }
    return 0;
}

// Returns the stored values: the last ones set, or the geometry from UserMovedPanel.
int GetPanelAttribute(int panel, PanelAttr attribute, UiValue* value)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const PanelState* state = FindPanel(store, panel);
    if (!state)
        return kUiBadPanel;
    switch (attribute) {
    case PanelAttr::title: *value = state->title; break;
    case PanelAttr::visible: *value = state->visible ? 1 : 0; break;
    case PanelAttr::background_color: *value = state->bgColor; break;
    case PanelAttr::top: *value = state->top; break;
    case PanelAttr::left: *value = state->left; break;
    case PanelAttr::width: *value = state->width; break;
    case PanelAttr::height: *value = state->height; break;
    }
    return 0;
}

int GetPanelMenuBar(int panel)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const PanelState* state = FindPanel(store, panel);
    if (!state)
        return kUiBadPanel;
    // A panel's menu bar is addressed by the panel's own handle.
    return state->desc->menuBar.empty() ? 0 : panel;
}

// menuItem is 1-based into menuDimmed, which LoadPanel sized from the resource's menu items, and
// menuBar is the handle GetPanelMenuBar returns. The backend is told through PostToUserInterface,
// and the posted work looks the backend up only when it runs.
int SetMenuItemDimmed(int menuBar, int menuItem, bool dimmed)
{
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        PanelState* state = FindPanel(store, menuBar);
        if (!state)
            return kUiBadPanel;
        if (menuItem < 1 || menuItem > static_cast<int>(state->menuDimmed.size()))
            return kUiBadControl;
        state->menuDimmed[menuItem - 1] = dimmed;
    }
    PostToUserInterface([menuBar] {
        if (UiBackend* backend = Backend())
            backend->menuChanged(menuBar);
    });
    return 0;
}

int SetCtrlVal(int panel, int control, const UiValue& value)
{
    // A text box appends the text here, while ResetTextBox replaces it. A ring or list box selects
    // the first item equal to the value, or the first whose value matches through asInt when
    // neither side is text. With no match it returns kUiBadValue and leaves the selection as it
    // was. Check boxes and LEDs store only 0 or 1, so 5 becomes 1. Tables, tabs, timers and
    // buttons give kUiWrongKind.
    return WithControl(panel, control, true, [&](ControlState& state) {
        switch (state.desc->kind) {
        case ControlKind::text_box: state.text.append(value.asText(), state.maxLines); return 0;
        case ControlKind::ring:
        case ControlKind::list_box:
            for (size_t i = 0; i < state.items.size(); ++i)
                if (state.items[i].value == value || (!state.items[i].value.isText() && !value.isText() &&
                                                      state.items[i].value.asInt() == value.asInt())) {
                    state.selected = static_cast<int>(i);
                    state.value = state.items[i].value;
                    return 0;
                }
            return static_cast<int>(kUiBadValue);
        case ControlKind::numeric: state.value = NumericValue(state, value); return 0;
        case ControlKind::string: state.value = value.asText(); return 0;
        case ControlKind::check_box:
        case ControlKind::led: state.value = value.asInt() != 0 ? 1 : 0; return 0;
        case ControlKind::progress_bar: state.value = value.asDouble(); return 0;
        case ControlKind::table:
        case ControlKind::tab:
        case ControlKind::timer:
        case ControlKind::button: return static_cast<int>(kUiWrongKind);
        }
        return 0;
    });
}

int GetCtrlVal(int panel, int control, UiValue* value)
{
    // A text box is read from its text buffer, since its value is kept empty.
    return WithControl(panel, control, false, [&](const ControlState& state) {
        if (state.desc->kind == ControlKind::text_box)
            *value = state.text.text();
        else
            *value = state.value;
        return 0;
    });
}

// The typed overloads below read through the UiValue form and leave *value untouched when an error
// is returned.
int GetCtrlVal(int panel, int control, int* value)
{
    UiValue v;
    const int result = GetCtrlVal(panel, control, &v);
    if (result == 0)
        *value = static_cast<int>(v.asInt());
    return result;
}

int GetCtrlVal(int panel, int control, unsigned* value)
{
    UiValue v;
    const int result = GetCtrlVal(panel, control, &v);
    if (result == 0)
        *value = static_cast<unsigned>(v.asInt());
    return result;
}

int GetCtrlVal(int panel, int control, double* value)
{
    UiValue v;
    const int result = GetCtrlVal(panel, control, &v);
    if (result == 0)
        *value = v.asDouble();
    return result;
}

int GetCtrlVal(int panel, int control, std::string* value)
{
    UiValue v;
    const int result = GetCtrlVal(panel, control, &v);
    if (result == 0)
        *value = v.asText();
    return result;
}

// Replaces the whole text, and only for a text box.
int ResetTextBox(int panel, int control, const std::string& text)
{
    return WithControl(panel, control, true, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::text_box)
            return static_cast<int>(kUiWrongKind);
        state.text.reset(text, state.maxLines);
        return 0;
    });
}

// Works on any kind of control. The pointer is only stored here.
int SetCtrlCallbackData(int panel, int control, void* callbackData)
{
    return WithControl(panel, control, false, [&](ControlState& state) {
        state.callbackData = callbackData;
        return 0;
    });
}
