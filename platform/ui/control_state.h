#pragma once
// The live state of panels and controls kept by the run-time: what
// SetCtrlVal and the attribute setters change and what widgets show.
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "platform/ui/panel_model.h"
#include "platform/ui/uirt.h"

struct TableCellState {
    UiValue value = std::string();
    CellType type = CellType::text;
    NumberStyle style;
    int textColor = 0x000000;
    int bgColor = 0xFFFFFF;
    bool readOnly = false;
};

// A text box keeps its text as lines, the oldest dropped beyond maxLines.
// pendingAppend collects what widgets have not shown yet; when more arrived
// than the box keeps, pendingReset asks for the whole text instead.
struct TextBoxState {
    std::deque<std::string> lines;  // complete lines, without their '\n'
    std::string partial;            // text after the last '\n'
    std::string pendingAppend;
    int pendingLines = 0;
    bool pendingReset = false;
    uint64_t linesDropped = 0;

    std::string text() const;
    void append(const std::string& text, int maxLines);
    void reset(const std::string& text, int maxLines);
};

// Everything a widget shows of a control except a text box's text, which
// travels apart (TakeTextBoxUpdate) so that a refresh never copies it.
struct ControlView {
    const ControlDesc* desc = nullptr;
    UiValue value;
    std::string label;
    bool visible = true;
    bool dimmed = false;
    bool readOnly = false;
    int textColor = 0x000000;
    int bgColor = 0xFFFFFF;
    NumberStyle style;
    double minimum = -1e300;
    double maximum = 1e300;
    void* callbackData = nullptr;
    // Rings and list boxes.
    std::vector<ItemDesc> items;
    int selected = -1;
    // Tables.
    std::vector<std::vector<TableCellState>> rows;
    // Text boxes.
    int maxLines = kTextBoxDefaultMaxLines;
    // Timers.
    double interval = 1.0;
    bool enabled = false;
    std::chrono::steady_clock::time_point nextTick;
    // LEDs.
    int onColor = 0x00C000;
    int offColor = 0x404040;
    // Tab controls: page panel handles and their visibility.
    std::vector<int> pages;
    std::vector<bool> pageVisible;
    int activePage = 0;
};

struct ControlState : ControlView {
    TextBoxState text;
};

struct PanelState {
    int handle = 0;
    const PanelDesc* desc = nullptr;
    std::string title;
    bool visible = false;
    bool popup = false;
    int bgColor = 0xF0F0F0;
    int top = 0, left = 0, width = 0, height = 0;
    std::vector<ControlState> controls;  // index = control id - 1
    std::vector<bool> menuDimmed;        // index = menu item id - 1
    int hostPanel = 0;                   // panel whose tab control shows this one
};

struct ToolbarButtonState {
    std::string description;
    std::string imageFile;
    std::string callbackName;
    void* callbackData = nullptr;
    bool dimmed = false;
};

struct ToolbarState {
    int handle = 0;
    int panel = 0;
    std::vector<ToolbarButtonState> buttons;
};
