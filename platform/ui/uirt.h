#pragma once
// The user-interface run-time: panels and their controls loaded from the
// panel resources, values and attributes, list, ring and table items, the
// event loop, panel timers, popups, the clipboard and the mouse cursor.
// Application code uses only this header; which window system serves it is
// chosen once by the program's main (the Qt one) or by a test (the headless
// one, platform/ui/headless.h).
//
// Operations return 0 (or a handle, an index, a count) on success and a
// negative UiError on failure. Any thread may set and read control values;
// callbacks, timers and popups run on the user-interface thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/number_format.h"
#include "platform/ui/panel_model.h"
#include "platform/ui/ui_value.h"

enum UiError : int {
    kUiNoRunTime = -1,     // no run-time installed
    kUiBadPanel = -2,      // no such panel handle
    kUiBadControl = -3,    // no such control on the panel
    kUiBadAttribute = -4,  // the attribute does not apply to the control
    kUiBadIndex = -5,      // item, row or cell out of range
    kUiNoResource = -6,    // no such panel in the resource
    kUiWrongKind = -7,     // the operation does not apply to this kind of control
    kUiBadValue = -8,      // the value does not fit the control
    kUiBusy = -9,          // a wait is already in progress
    kUiCanceled = -10,     // the user canceled a popup
    kUiFailed = -11,       // the system refused (see the debug output)
};

// Event codes passed to control callbacks.
enum UiEvent : int {
    kEventCommit = 1,        // a button pressed, a value entered, an item chosen
    kEventValueChanged = 2,  // a value changed while editing (a table cell)
    kEventTimerTick = 15,    // a timer control's or an asynchronous timer's tick
};

using CtrlCallback =
    std::function<int(int panel, int control, int event, void* callbackData, int eventData1, int eventData2)>;
using MenuCallback = std::function<int(int menuBar, int menuItem, void* callbackData, int panel)>;

// The resource file that LoadPanel accepts.
constexpr const char* kPanelResourceFile = "DEDID.uir";

// Discards every panel and removes the window system (at program end).
void UninstallUserInterface();

// ---- Callback registry: each subsystem binds its callbacks by the names the
// panel resources give them. A control or menu item whose callback is not
// bound does nothing and says so once on the debug output.
void BindCtrlCallback(const std::string& name, CtrlCallback callback);
void BindMenuCallback(const std::string& name, MenuCallback callback);
void UnbindAllCallbacks();

// ---- Panels
int LoadPanel(int parentPanel, const char* resourceFile, int panelNumber);
int DisplayPanel(int panel);
int HidePanel(int panel);
int DiscardPanel(int panel);
// Shows the panel as a modal popup: other panels take no input until RemovePopup.
int InstallPopup(int panel);
int RemovePopup(int panel);

enum class PanelAttr { title, visible, background_color, top, left, width, height };
int SetPanelAttribute(int panel, PanelAttr attribute, const UiValue& value);
int GetPanelAttribute(int panel, PanelAttr attribute, UiValue* value);
// The menu bar handle of a panel (0 when it has none).
int GetPanelMenuBar(int panel);

// ---- Controls
// On a text box SetCtrlVal appends; on a ring or list box it selects the item
// with that value; on a numeric the value is converted to its data type.
int SetCtrlVal(int panel, int control, const UiValue& value);
int GetCtrlVal(int panel, int control, UiValue* value);
int GetCtrlVal(int panel, int control, int* value);
int GetCtrlVal(int panel, int control, unsigned* value);
int GetCtrlVal(int panel, int control, double* value);
int GetCtrlVal(int panel, int control, std::string* value);

enum class Attr {
    visible,
    dimmed,
    label,
    text_color,
    text_bg_color,
    data_type,  // DataType
    format,     // NumberFormat
    precision,
    min_value,
    max_value,
    interval,  // timers, seconds
    enabled,   // timers
    on_color,  // LEDs
    off_color,
    read_only,
    max_lines,  // text boxes: lines kept, oldest go first
};
int SetCtrlAttribute(int panel, int control, Attr attribute, const UiValue& value);
int GetCtrlAttribute(int panel, int control, Attr attribute, UiValue* value);
int SetCtrlCallbackData(int panel, int control, void* callbackData);

// Text boxes keep at least this many lines by default; older lines go first.
constexpr int kTextBoxDefaultMaxLines = 100000;
int ResetTextBox(int panel, int control, const std::string& text);

// ---- Rings and list boxes: items carry a label and a value.
int InsertListItem(int panel, int control, int index, const std::string& label, const UiValue& value);  // -1: end
int ReplaceListItem(int panel, int control, int index, const std::string& label, const UiValue& value);
int DeleteListItem(int panel, int control, int index, int count);  // count -1: to the end
int ClearListCtrl(int panel, int control);
int GetNumListItems(int panel, int control, int* count);
int GetIndexFromValue(int panel, int control, int* index, const UiValue& value);
int GetValueFromIndex(int panel, int control, int index, UiValue* value);
int GetLabelFromIndex(int panel, int control, int index, std::string* label);
int GetCtrlIndex(int panel, int control, int* index);
int SetCtrlIndex(int panel, int control, int index);

// ---- Tables: rows and columns count from 1.
struct Cell {
    int column;
    int row;
};
enum class CellAttr { cell_type, data_type, format, precision, text_color, text_bg_color, read_only };
enum class CellType { numeric = 0, text = 1 };
int InsertTableRows(int panel, int control, int index, int count);  // index -1: at the end
int DeleteTableRows(int panel, int control, int index, int count);  // count -1: to the end
int GetNumTableRows(int panel, int control, int* rows);
int GetNumTableColumns(int panel, int control, int* columns);
int SetTableCellVal(int panel, int control, Cell cell, const UiValue& value);
int GetTableCellVal(int panel, int control, Cell cell, UiValue* value);
int SetTableCellAttribute(int panel, int control, Cell cell, CellAttr attribute, const UiValue& value);
int GetTableCellAttribute(int panel, int control, Cell cell, CellAttr attribute, UiValue* value);

// ---- Tab control: pages are panels, in the order added.
int InsertTabPageFromPanel(int panel, int tabControl, int pagePanel);  // returns the page index
int SetTabPageVisible(int panel, int tabControl, int pageIndex, bool visible);
int GetTabPageVisible(int panel, int tabControl, int pageIndex, bool* visible);
int GetTabPagePanel(int panel, int tabControl, int pageIndex, int* pagePanel);
int SetActiveTabPage(int panel, int tabControl, int pageIndex);
int GetActiveTabPage(int panel, int tabControl, int* pageIndex);

// ---- Event loop
// Runs until QuitUserInterface; may be entered again after it returned, and
// nested (QuitUserInterface ends the innermost run). Returns the quit code.
int RunUserInterface();
int QuitUserInterface(int code);
int ProcessSystemEvents();
// Waits while events keep being handled.
int Delay(double seconds);
// While suspended no timer control fires (ticks are dropped, not saved up).
void SuspendTimerCallbacks();
void ResumeTimerCallbacks();
// Runs work on the user-interface thread, in the order posted.
void PostToUserInterface(std::function<void()> work);
bool OnUserInterfaceThread();

// Calls onReadable on the user-interface thread whenever fd is readable
// (a driver's reception eventfd, for instance), instead of polling it.
int WatchDescriptor(int fd, std::function<void()> onReadable);
// Stops watching fd (before it is closed).
int UnwatchDescriptor(int fd);

enum class WaitResult { done, timed_out, busy };
// Handles events until the condition holds or the time is up; a second wait
// started from an event handled meanwhile is refused with busy.
WaitResult WaitUntil(const std::function<bool()>& condition, double timeoutSeconds);

// ---- Popups (modal). An answer queued with QueuePopupAnswer answers the next
// popup without showing it; every popup is recorded (kind, title, text).
int MessagePopup(const std::string& title, const std::string& message);
// The entered text in *answer (at most maxLength characters); kUiCanceled on cancel.
int PromptPopup(const std::string& title, const std::string& message, std::string* answer, int maxLength);
enum class FileSelectMode { load, save };
// 0 on cancel, 1 when an existing file was chosen, 2 for a new file; the path in *path.
int FileSelectPopup(const std::string& directory, const std::string& pattern, const std::string& title,
                    FileSelectMode mode, bool allowCancel, bool allowNewDirectories, std::string* path);

struct PopupAnswer {
    bool accept = true;  // OK, or cancel
    std::string text;    // prompt text or file path
};
struct ShownPopup {
    std::string kind;  // "message", "prompt", "file"
    std::string title;
    std::string text;
};
void QueuePopupAnswer(const PopupAnswer& answer);
std::vector<ShownPopup> ShownPopups();

// ---- Clipboard and cursor
int ClipboardPutText(const std::string& text);
std::string ClipboardGetText();
enum class MouseCursor { normal, busy };
void SetMouseCursor(MouseCursor cursor);

// ---- Menu bars and toolbars
int SetMenuItemDimmed(int menuBar, int menuItem, bool dimmed);
// A toolbar of buttons on a panel; each button calls a control callback bound
// by name with its callback data.
int NewToolbar(int panel);  // toolbar handle, or negative
int AddToolbarButton(int toolbar, const std::string& description, const std::string& imageFile,
                     const std::string& callbackName, void* callbackData);  // button index from 1
int SetToolbarButtonDimmed(int toolbar, int button, bool dimmed);
int GetToolbarButtonDimmed(int toolbar, int button, bool* dimmed);
int DiscardToolbar(int toolbar);

// ---- Looking inside, for automation and tests
std::vector<int> LoadedPanels();
// The resource description of a loaded panel (name, controls, menu items), or null.
const PanelDesc* PanelDescription(int panel);
// Control id by name, or kUiBadControl.
int FindControl(int panel, const std::string& name);
// Calls the control's callback as the user would (commit for a button), on
// the calling thread, which must be the user-interface thread.
int FireCtrlCallback(int panel, int control, int event, int eventData1 = 0, int eventData2 = 0);
int FireMenuItem(int panel, int menuItem);
int FireToolbarButton(int toolbar, int button);
