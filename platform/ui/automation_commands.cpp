// The automation commands: one text line in, one JSON line out.
#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/uirt.h"

namespace {

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Text values are quoted. Any other value is written as its text form without quotes, as a JSON
// number.
std::string Json(const UiValue& value)
{
    return value.isText() ? Quoted(value.asText()) : value.asText();
}

std::string Failure(const std::string& reason)
{
    return "{\"ok\":false,\"error\":" + Quoted(reason) + "}";
}

// \n, \t and \\ in a value written on one line.
std::string Unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsNumber(const std::string& word)
{
    // At most nine digits, so std::stoi cannot overflow; longer digit strings count only as names.
    return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos && word.size() < 10;
}

// Returns 0 when nothing matches. A word that is both some panel's name and another panel's handle
// finds whichever comes first in LoadedPanels.
int FindPanel(const std::string& word)
{
    for (int handle : LoadedPanels())
        if (PanelDescription(handle)->name == word || (IsNumber(word) && std::stoi(word) == handle))
            return handle;
    return 0;
}

// Same rule for a panel's controls. Returns 0 when the word matches no name or number.
int FindControlOf(int panel, const std::string& word)
{
    const PanelDesc* desc = PanelDescription(panel);
    for (const ControlDesc& control : desc->controls)
        if (control.name == word || (IsNumber(word) && std::stoi(word) == control.id))
            return control.id;
    return 0;
}

struct Command {
    std::vector<std::string> words;
    std::string rest;  // the line after the words taken so far

    // Takes the next word; the rest of the line follows it.
    bool take(std::string* word)
    {
        // Leading spaces are skipped, but only the one space after the word is consumed. For the
        // line "set P C  a b", once three words are taken, rest is " a b" with its leading space.
        const size_t start = rest.find_first_not_of(' ');
        if (start == std::string::npos)
            return false;
        const size_t end = rest.find(' ', start);
        *word = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
        return true;
    }
};

// Reads each panel's title and visibility through the public attribute calls and builds one JSON
// object per loaded panel.
std::string ListPanels()
{
    std::string out = "{\"ok\":true,\"panels\":[";
    bool first = true;
    for (int handle : LoadedPanels()) {
        UiValue title, visible;
        GetPanelAttribute(handle, PanelAttr::title, &title);
        GetPanelAttribute(handle, PanelAttr::visible, &visible);
        out += std::string(first ? "" : ",") + "{\"handle\":" + std::to_string(handle) +
               ",\"name\":" + Quoted(PanelDescription(handle)->name) + ",\"title\":" + Quoted(title.asText()) +
               ",\"visible\":" + (visible.asInt() ? "true" : "false") + "}";
        first = false;
    }
    return out + "]}";
}

std::string ListControls(int panel)
{
    const PanelDesc* desc = PanelDescription(panel);
    std::string out = "{\"ok\":true,\"controls\":[";
    for (const ControlDesc& control : desc->controls) {
        UiValue label, visible, dimmed;
        GetCtrlAttribute(panel, control.id, Attr::label, &label);
        GetCtrlAttribute(panel, control.id, Attr::visible, &visible);
        GetCtrlAttribute(panel, control.id, Attr::dimmed, &dimmed);
        out += std::string(control.id > 1 ? "," : "") + "{\"id\":" + std::to_string(control.id) +
               ",\"name\":" + Quoted(control.name) + ",\"kind\":" + Quoted(ControlKindName(control.kind)) +
               ",\"label\":" + Quoted(label.asText()) + ",\"visible\":" + (visible.asInt() ? "true" : "false") +
               ",\"dimmed\":" + (dimmed.asInt() ? "true" : "false") + "}";
    }
    out += "],\"menu\":[";
    for (const MenuItemDesc& item : desc->menuItems)
        out += std::string(item.id > 1 ? "," : "") + "{\"id\":" + std::to_string(item.id) +
               ",\"name\":" + Quoted(item.name) + ",\"text\":" + Quoted(item.text) + "}";
    return out + "]}";
}

// What a typed value means for the control: a number for numerics, check
// boxes, LEDs and progress bars; an item value for rings and lists (a number
// when the items carry numbers); text otherwise.
std::optional<UiValue> ValueFor(int panel, int control, const std::string& text)
{
    // Indexes controls by id minus 1, so control ids run from 1 in description order.
    const ControlDesc& desc = PanelDescription(panel)->controls[control - 1];
    switch (desc.kind) {
    case ControlKind::numeric: {
        UiValue type;
        GetCtrlAttribute(panel, control, Attr::data_type, &type);
        const DataType dataType = static_cast<DataType>(type.asInt());
        // Decimal digits for integer types and fixed-point for floating ones. When the decimal
        // parse fails, integer types get a second, hexadecimal attempt.
        const NumberFormat format = IsFloating(dataType) ? NumberFormat::fixed : NumberFormat::decimal;
        std::optional<UiValue> number = ParseNumber(text, {dataType, format, 6});
        if (!number && !IsFloating(dataType))
            number = ParseNumber(text, {dataType, NumberFormat::hexadecimal, 0});  // "0x1F"
        return number;
    }
    case ControlKind::check_box:
    case ControlKind::led:
    case ControlKind::progress_bar: return ParseNumber(text, {DataType::float64, NumberFormat::fixed, 6});
    case ControlKind::ring:
    case ControlKind::list_box: {
        UiValue first;
        // The ring's first item decides the parse. A number there means the typed text is read as
        // an integer, decimal first and then hex; text items, or no readable first item, pass the
        // text through unchanged.
        if (GetValueFromIndex(panel, control, 0, &first) == 0 && !first.isText()) {
            const auto number = ParseNumber(text, {DataType::integer, NumberFormat::decimal, 0});
            return number ? number : ParseNumber(text, {DataType::integer, NumberFormat::hexadecimal, 0});
        }
        return UiValue(text);
    }
    default: return UiValue(text);
    }
}

// Verbs that need no panel are handled first. Any other verb is then checked before the panel word
// is read, so a misspelt verb reports "unknown command" and not a missing panel.
std::string Run(Command& command)
{
    std::string verb;
    if (!command.take(&verb))
        return Failure("empty command");
    if (verb == "panels")
        return ListPanels();
    if (verb == "popups") {
        std::string out = "{\"ok\":true,\"popups\":[";
        bool first = true;
        for (const ShownPopup& popup : ShownPopups()) {
            out += std::string(first ? "" : ",") + "{\"kind\":" + Quoted(popup.kind) +
                   ",\"title\":" + Quoted(popup.title) + ",\"text\":" + Quoted(popup.text) + "}";
            first = false;
        }
        return out + "]}";
    }
    if (verb == "answer") {
        std::string choice;
        if (!command.take(&choice) || (choice != "ok" && choice != "cancel"))
            return Failure("usage: answer ok [TEXT] | answer cancel");
        // The answer text is the whole rest of the line, unescaped. It waits until the next popup
        // consumes it.
        QueuePopupAnswer({choice == "ok", Unescaped(command.rest)});
        return "{\"ok\":true}";
    }
    if (verb == "quit") {
        // With no code word, take fails and the default "0" stays.
        std::string code = "0";
        command.take(&code);
        const auto number = ParseNumber(code, {DataType::integer, NumberFormat::decimal, 0});
        if (!number)
            return Failure("quit takes a whole number");
        QuitUserInterface(static_cast<int>(number->asInt()));
        return "{\"ok\":true}";
    }
    const bool known =
        verb == "controls" || verb == "get" || verb == "set" || verb == "press" || verb == "menu" || verb == "tab";
    if (!known)
        return Failure("unknown command " + verb);
    std::string panelWord;
    if (!command.take(&panelWord))
        return Failure(verb + " needs a panel");
    const int panel = FindPanel(panelWord);
    if (panel == 0)
        return Failure("no panel " + panelWord);
    if (verb == "controls")
        return ListControls(panel);
    std::string targetWord;
    if (!command.take(&targetWord))
        return Failure(verb + " needs a " + (verb == "menu" ? "menu item" : "control"));
    // Menu items are matched against the panel's menu description, so this branch comes before the
    // control lookup.
    if (verb == "menu") {
        for (const MenuItemDesc& item : PanelDescription(panel)->menuItems)
            if (item.name == targetWord || (IsNumber(targetWord) && std::stoi(targetWord) == item.id)) {
                FireMenuItem(panel, item.id);
                return "{\"ok\":true}";
            }
        return Failure("no menu item " + targetWord);
    }
    const int control = FindControlOf(panel, targetWord);
    if (control == 0)
        return Failure("no control " + targetWord + " on " + panelWord);
    if (verb == "get") {
        UiValue value;
        if (GetCtrlVal(panel, control, &value) != 0)
            return Failure("cannot read " + targetWord);
        return "{\"ok\":true,\"value\":" + Json(value) + "}";
    }
    if (verb == "press") {
        // As a click: a dimmed or hidden control cannot be pressed, and the
        // script is told so instead of believing it was.
        UiValue dimmed, visible;
        GetCtrlAttribute(panel, control, Attr::dimmed, &dimmed);
        GetCtrlAttribute(panel, control, Attr::visible, &visible);
        if (dimmed.asInt() || !visible.asInt())
            return Failure(targetWord + (dimmed.asInt() ? " is dimmed" : " is hidden"));
        const int result = FireCtrlCallback(panel, control, kEventCommit);
        return "{\"ok\":true,\"result\":" + std::to_string(result) + "}";
    }
    if (verb == "set") {
        // The value is the whole rest of the line, so it may contain spaces.
        const std::string text = Unescaped(command.rest);
        const std::optional<UiValue> value = ValueFor(panel, control, text);
        if (!value)
            return Failure("not a value for " + targetWord + ": " + text);
        if (SetCtrlVal(panel, control, *value) != 0)
            return Failure("cannot set " + targetWord + " to " + text);
        return "{\"ok\":true}";
    }
    // tab
    std::string pageWord;
    if (!command.take(&pageWord))
        return Failure("tab needs a page");
    // A number is taken as a page index. Otherwise the tab's pages are walked until
    // GetTabPagePanel fails, looking for a page panel with that name. With no match, page stays -1
    // and is handed on as it is.
    int page = IsNumber(pageWord) ? std::stoi(pageWord) : -1;
    for (int i = 0, pagePanel = 0; page < 0 && GetTabPagePanel(panel, control, i, &pagePanel) == 0; ++i)
        if (PanelDescription(pagePanel) && PanelDescription(pagePanel)->name == pageWord)
            page = i;
    if (SetActiveTabPage(panel, control, page) != 0)
        return Failure("no visible tab page " + pageWord);
    return "{\"ok\":true}";
}

}  // namespace

std::string RunAutomationCommand(const std::string& line)
{
    Command command{{}, line};
    // Drops a trailing carriage return, so lines ending in CR LF are parsed like lines ending in
    // LF.
    if (!command.rest.empty() && command.rest.back() == '\r')
        command.rest.pop_back();
    return Run(command);
}
