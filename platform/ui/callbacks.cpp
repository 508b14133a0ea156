// The callback registry and firing control, menu and toolbar callbacks.
#include <map>
#include <mutex>
#include <set>

#include "platform/debug_output.h"
#include "platform/ui/runtime_core.h"

using namespace uirt;

namespace {

// One mutex guards both name maps and the reported set. Names are looked up when an event fires,
// not when a panel loads, so a callback bound after loading still runs. The reported set keeps
// each unbound name from being printed more than once until UnbindAllCallbacks clears it.
struct Registry {
    std::mutex mutex;
    std::map<std::string, CtrlCallback> controls;
    std::map<std::string, MenuCallback> menus;
    std::set<std::string> reported;  // unbound names already said on the debug output
};

Registry& TheRegistry()
{
    // A function-local static is built on first use, and the language makes that first
    // construction thread-safe.
    static Registry registry;
    return registry;
}

void ReportUnboundOnce(const std::string& callback, const std::string& where)
{
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        // insert yields false in .second when the name is already in the set, so only the first
        // report of a name gets past here; printing happens after the lock is released.
        if (!registry.reported.insert(callback).second)
            return;
    }
    DebugPrintf("callback %s of %s is not bound; nothing done\n", callback.c_str(), where.c_str());
}

// Returns a copy, so the caller can run the callback after the registry lock is gone; an empty
// function means the name is unbound.
CtrlCallback FindCtrlCallback(const std::string& name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.controls.find(name);
    return found == registry.controls.end() ? CtrlCallback{} : found->second;
}

}  // namespace

void BindCtrlCallback(const std::string& name, CtrlCallback callback)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Binding a name again replaces the earlier callback.
    registry.controls[name] = std::move(callback);
}

void BindMenuCallback(const std::string& name, MenuCallback callback)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.menus[name] = std::move(callback);
}

void UnbindAllCallbacks()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.controls.clear();
    registry.menus.clear();
    // Clearing reported as well lets names that stay unbound be reported again after a rebind.
    registry.reported.clear();
}

// Copies the callback name, its place and its data under the store lock, then releases the lock
// before the callback runs. A callback can then call store functions that take store.mutex again,
// which a std::mutex held by the same thread would not allow. An unknown panel or control returns
// the error from FindControlState; otherwise the result is the callback's own result, or 0.
int FireCtrlCallback(int panel, int control, int event, int eventData1, int eventData2)
{
    std::string name;
    std::string where;
    void* data = nullptr;
    {
        Store& store = TheStore();
        std::lock_guard lock(store.mutex);
        int error = 0;
        const ControlState* state = FindControlState(store, panel, control, &error);
        if (!state)
            return error;
        // A dimmed control drops only commit events; every other event still reaches its callback.
        if (state->dimmed && event == kEventCommit)
            return 0;
        name = state->desc->callback;
        where = FindPanel(store, panel)->desc->name + "/" + state->desc->name;
        data = state->callbackData;
    }
    // A control with no callback name returns 0 silently, while a name that has no binding is
    // reported once.
    if (name.empty())
        return 0;
    CtrlCallback callback = FindCtrlCallback(name);
    if (!callback) {
        ReportUnboundOnce(name, where);
        return 0;
    }
    return callback(panel, control, event, data, eventData1, eventData2);
}

int FireMenuItem(int panel, int menuItem)
{
    std::string name;
    std::string where;
    {
        Store& store = TheStore();
        std::lock_guard lock(store.mutex);
        const PanelState* state = FindPanel(store, panel);
        if (!state)
            return kUiBadPanel;
        // Menu item ids are 1-based. With three items, ids 1 to 3 pass and map to indexes 0 to 2,
        // and 0 or 4 returns kUiBadControl.
        if (menuItem < 1 || menuItem > static_cast<int>(state->desc->menuItems.size()))
            return kUiBadControl;
        if (state->menuDimmed[menuItem - 1])
            return 0;
        name = state->desc->menuItems[menuItem - 1].callback;
        where = state->desc->name + "/" + state->desc->menuItems[menuItem - 1].name;
    }
    if (name.empty())
        return 0;
    MenuCallback callback;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        auto found = registry.menus.find(name);
        if (found != registry.menus.end())
            callback = found->second;
    }
    if (!callback) {
        ReportUnboundOnce(name, where);
        return 0;
    }
    return callback(panel, menuItem, nullptr, panel);
}

// The handle comes from store.nextHandle. The backend is told only after the lock is released, so
// it can read the new toolbar through CopyToolbarState.
int NewToolbar(int panel)
{
    Store& store = TheStore();
    int handle = 0;
    {
        std::lock_guard lock(store.mutex);
        if (!FindPanel(store, panel))
            return kUiBadPanel;
        handle = store.nextHandle++;
        store.toolbars[handle] = ToolbarState{handle, panel, {}};
    }
    store.backend->toolbarChanged(handle);
    return handle;
}

namespace {

// Runs work while the store lock is held, so work must not call anything that locks store.mutex.
// An unknown toolbar returns kUiBadPanel and a button outside 1..size returns kUiBadControl, and
// in both cases work does not run.
template <typename Work>
int WithToolbarButton(int toolbar, int button, Work work)
{
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        auto found = store.toolbars.find(toolbar);
        if (found == store.toolbars.end())
            return kUiBadPanel;
        if (button < 1 || button > static_cast<int>(found->second.buttons.size()))
            return kUiBadControl;
        work(found->second, found->second.buttons[button - 1]);
    }
    return 0;
}

}  // namespace

// Returns the new button's 1-based number: the first button added returns 1, the second 2.
int AddToolbarButton(int toolbar, const std::string& description, const std::string& imageFile,
                     const std::string& callbackName, void* callbackData)
{
    Store& store = TheStore();
    int index = 0;
    {
        std::lock_guard lock(store.mutex);
        auto found = store.toolbars.find(toolbar);
        if (found == store.toolbars.end())
            return kUiBadPanel;
        found->second.buttons.push_back({description, imageFile, callbackName, callbackData, false});
        index = static_cast<int>(found->second.buttons.size());
    }
    store.backend->toolbarChanged(toolbar);
    return index;
}

int SetToolbarButtonDimmed(int toolbar, int button, bool dimmed)
{
    const int result =
        WithToolbarButton(toolbar, button, [&](ToolbarState&, ToolbarButtonState& state) { state.dimmed = dimmed; });
    // The redraw is posted instead of called, so this setter can run on any thread. The backend is
    // looked up again when the work runs because it may have been uninstalled in the meantime.
    if (result == 0)
        PostToUserInterface([toolbar] {
            if (UiBackend* backend = Backend())
                backend->toolbarChanged(toolbar);
        });
    return result;
}

int GetToolbarButtonDimmed(int toolbar, int button, bool* dimmed)
{
    return WithToolbarButton(toolbar, button,
                             [&](ToolbarState&, ToolbarButtonState& state) { *dimmed = state.dimmed; });
}

int DiscardToolbar(int toolbar)
{
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        // erase returns 0 for an unknown handle. The backend is told after the erase, so a
        // CopyToolbarState call it makes then returns nullopt.
        if (!store.toolbars.erase(toolbar))
            return kUiBadPanel;
    }
    store.backend->toolbarChanged(toolbar);
    return 0;
}

// Copies the button under the lock and fires outside it. The callback receives the toolbar's
// panel, the button number where a control id would go, and kEventCommit.
int FireToolbarButton(int toolbar, int button)
{
    ToolbarButtonState pressed;
    int panel = 0;
    const int found = WithToolbarButton(toolbar, button, [&](ToolbarState& bar, ToolbarButtonState& state) {
        pressed = state;
        panel = bar.panel;
    });
    if (found < 0)
        return found;
    if (pressed.dimmed || pressed.callbackName.empty())
        return 0;
    CtrlCallback callback = FindCtrlCallback(pressed.callbackName);
    if (!callback) {
        ReportUnboundOnce(pressed.callbackName, "toolbar button " + pressed.description);
        return 0;
    }
    return callback(panel, button, kEventCommit, pressed.callbackData, 0, 0);
}

namespace uirt {

// Returns a copy, so a backend can read the buttons without holding the store lock.
std::optional<ToolbarState> CopyToolbarState(int toolbar)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    auto found = store.toolbars.find(toolbar);
    if (found == store.toolbars.end())
        return std::nullopt;
    return found->second;
}

}  // namespace uirt

std::vector<int> LoadedPanels()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    std::vector<int> handles;
    for (const auto& [handle, panel] : store.panels)
        handles.push_back(handle);
    return handles;
}

const PanelDesc* PanelDescription(int panel)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const PanelState* state = FindPanel(store, panel);
    // The lock is released before the caller uses the pointer, and the description is not copied.
    return state ? state->desc : nullptr;
}

// A linear search that returns the id of the first control with that name.
int FindControl(int panel, const std::string& name)
{
    const PanelDesc* desc = PanelDescription(panel);
    if (!desc)
        return kUiBadPanel;
    for (const ControlDesc& control : desc->controls)
        if (control.name == name)
            return control.id;
    return kUiBadControl;
}
