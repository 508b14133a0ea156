#pragma once
// What a panel resource declares: the panel's name, number and title, its
// controls (name, kind, label, callback name, initial value and set-up) and
// its menu items. Read from a Qt Designer .ui text, whose object names are
// the control names; both the headless and the windowed run-time build their
// panels from it.
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/ui/number_format.h"
#include "platform/ui/ui_value.h"

enum class ControlKind {
    button,
    text_box,
    string,
    numeric,
    ring,
    list_box,
    table,
    check_box,
    led,
    timer,
    progress_bar,
    tab
};

const char* ControlKindName(ControlKind kind);

struct ItemDesc {
    std::string label;
    UiValue value;
};

struct ControlDesc {
    std::string name;
    int id = 0;
    ControlKind kind = ControlKind::button;
    std::string widgetClass;
    std::string label;
    std::string callback;  // name bound through the callback registry; empty: none
    bool visible = true;
    bool dimmed = false;
    bool readOnly = false;
    UiValue value;
    NumberStyle style;
    double minimum = -1e300;
    double maximum = 1e300;
    std::vector<ItemDesc> items;       // rings and list boxes
    std::vector<std::string> columns;  // tables
    double interval = 1.0;             // timers, seconds
    bool timerEnabled = false;
    int onColor = 0x00C000;  // LEDs
    int offColor = 0x404040;
};

struct MenuItemDesc {
    std::string name;
    int id = 0;
    std::string text;
    std::string callback;
};

struct PanelDesc {
    std::string name;
    int number = 0;
    std::string title;
    std::string widgetClass;
    std::string menuBar;  // name of the menu bar; empty: none
    std::vector<MenuItemDesc> menuItems;
    std::vector<ControlDesc> controls;  // ids 1, 2, ... in document order
    std::string closeControl;           // control fired when the window is closed (Escape, close box)
    std::string closeMenuItem;          // or the menu item fired then
    std::string resource;               // the .ui text itself, for the window system
};

Result<PanelDesc> ParsePanelResource(const std::string& uiText);

// A label text without its access-key marks ("&OK" -> "OK", "&&" -> "&").
std::string WithoutAccessKey(const std::string& text);
