/*
 * Reads a Qt Designer .ui document into a PanelDesc: the top widget gives the panel's name,
 * number, title and close targets, and Reader walks the widget tree turning recognised widget
 * classes into ControlDescs. Controls and menu items get ids counting from 1 in document order.
 * ParsePanelResource calls collectBuddies before readWidgets because readControl takes labels from
 * the buddy map, and readActions after it because it fills in the menu items readMenuBar created.
 * Property values are read as text and converted by the helpers here.
 */
#include "platform/ui/panel_model.h"

#include <map>
#include <optional>
#include <pugixml.hpp>

namespace {

// The text of <property name="NAME"> directly under the node, whatever its
// value element (<string>, <number>, <bool>, <double>, <cstring>, <enum>).
std::optional<std::string> Property(const pugi::xml_node& node, const char* name)
{
    // The first property with the name wins; font and stringlist values are not plain text and
    // give nothing, as does a missing node, since pugixml treats a null node as having no
    // children.
    for (pugi::xml_node property : node.children("property")) {
        if (std::string(property.attribute("name").value()) != name)
            continue;
        pugi::xml_node value = property.first_child();
        if (std::string(value.name()) == "font" || std::string(value.name()) == "stringlist")
            return std::nullopt;
        return std::string(value.child_value());
    }
    return std::nullopt;
}

// Strings are gathered from every property of that name, in document order.
std::vector<std::string> StringListProperty(const pugi::xml_node& node, const char* name)
{
    std::vector<std::string> strings;
    for (pugi::xml_node property : node.children("property"))
        if (std::string(property.attribute("name").value()) == name)
            for (pugi::xml_node text : property.child("stringlist").children("string"))
                strings.push_back(text.child_value());
    return strings;
}

// Only the exact text "true" counts as true; any other present text is false.
bool BoolProperty(const pugi::xml_node& node, const char* name, bool fallback)
{
    const auto text = Property(node, name);
    return text ? *text == "true" : fallback;
}

double NumberProperty(const pugi::xml_node& node, const char* name, double fallback)
{
    const auto text = Property(node, name);
    return text ? UiValue(*text).asDouble() : fallback;
}

// Only "#RRGGBB" is read, handed to UiValue as "0xRRGGBB"; other forms such as "#FFF" give the
// fallback.
int ColorProperty(const pugi::xml_node& node, const char* name, int fallback)
{
    const auto text = Property(node, name);
    if (!text || text->size() != 7 || (*text)[0] != '#')
        return fallback;
    return static_cast<int>(UiValue("0x" + text->substr(1)).asInt());
}

// The "kind" property separates numeric from string line edits and picks out LEDs and timers;
// other labels and plain widgets give nothing and are walked as containers.
std::optional<ControlKind> KindOf(const std::string& widgetClass, const std::string& kind)
{
    if (widgetClass == "QPushButton" || widgetClass == "QToolButton")
        return ControlKind::button;
    if (widgetClass == "QPlainTextEdit")
        return ControlKind::text_box;
    if (widgetClass == "QLineEdit")
        return kind == "numeric" ? ControlKind::numeric : ControlKind::string;
    if (widgetClass == "QComboBox")
        return ControlKind::ring;
    if (widgetClass == "QListWidget")
        return ControlKind::list_box;
    if (widgetClass == "QTableWidget")
        return ControlKind::table;
    if (widgetClass == "QCheckBox")
        return ControlKind::check_box;
    if (widgetClass == "QProgressBar")
        return ControlKind::progress_bar;
    if (widgetClass == "QTabWidget")
        return ControlKind::tab;
    if (widgetClass == "QLabel" && kind == "led")
        return ControlKind::led;
    if (widgetClass == "QWidget" && kind == "timer")
        return ControlKind::timer;
    return std::nullopt;
}

DataType DataTypeNamed(const std::string& name)
{
    if (name == "unsigned")
        return DataType::unsigned_integer;
    if (name == "float")
        return DataType::float32;
    if (name == "double")
        return DataType::float64;
    return DataType::integer;
}

NumberFormat FormatNamed(const std::string& name)
{
    if (name == "hex")
        return NumberFormat::hexadecimal;
    if (name == "bin")
        return NumberFormat::binary;
    if (name == "scientific")
        return NumberFormat::scientific;
    if (name == "fixed")
        return NumberFormat::fixed;
    return NumberFormat::decimal;
}

// Accumulates the panel while walking one document; buddyLabels must be filled before any control
// is read.
struct Reader {
    PanelDesc panel;
    std::map<std::string, std::string> buddyLabels;  // control name -> label text

    void collectBuddies(const pugi::xml_node& node)
    {
        // The XPath search covers labels at any depth; a later label naming the same buddy
        // overwrites an earlier one.
        for (const pugi::xpath_node& found : node.select_nodes(".//widget[@class='QLabel']"))
            if (pugi::xml_node widget = found.node(); widget)
                if (const auto buddy = Property(widget, "buddy"))
                    buddyLabels[*buddy] = WithoutAccessKey(Property(widget, "text").value_or(""));
    }

    void readItems(const pugi::xml_node& widget, ControlDesc& control)
    {
        // Values in itemValues match items by position; items beyond them get their index, e.g. 3
        // items with values "10","20" give 10, 20, 2.
        const std::vector<std::string> values = StringListProperty(widget, "itemValues");
        const bool textValues = Property(widget, "valueType").value_or("") == "text";
        int index = 0;
        for (pugi::xml_node item : widget.children("item")) {
            ItemDesc desc;
            desc.label = Property(item, "text").value_or("");
            if (index < static_cast<int>(values.size()))
                desc.value = textValues ? UiValue(values[index]) : UiValue(UiValue(values[index]).asInt());
            else
                desc.value = textValues ? UiValue(std::to_string(index)) : UiValue(index);
            control.items.push_back(desc);
            ++index;
        }
        // A list's starting value is its first item's value, matching the selection FixSelection
        // would pick.
        if (!control.items.empty())
            control.value = control.items.front().value;
    }

    void readControl(const pugi::xml_node& widget, ControlKind kind)
    {
        ControlDesc control;
        control.name = widget.attribute("name").value();
        // Ids count controls only, from 1, in the order they are read.
        control.id = static_cast<int>(panel.controls.size()) + 1;
        control.kind = kind;
        control.widgetClass = widget.attribute("class").value();
        control.callback = Property(widget, "callback").value_or("");
        control.visible = BoolProperty(widget, "visible", true);
        control.dimmed = !BoolProperty(widget, "enabled", true);
        control.readOnly = BoolProperty(widget, "readOnly", false);
        // Label precedence: an explicit label property, then a button's or check box's own text,
        // then the text of a label naming it as buddy.
        if (const auto label = Property(widget, "label"))
            control.label = *label;
        else if (kind == ControlKind::button || kind == ControlKind::check_box)
            control.label = WithoutAccessKey(Property(widget, "text").value_or(""));
        else if (buddyLabels.count(control.name))
            control.label = buddyLabels[control.name];
        switch (kind) {
        case ControlKind::string: control.value = Property(widget, "text").value_or(""); break;
        case ControlKind::text_box: control.value = Property(widget, "plainText").value_or(""); break;
        case ControlKind::check_box: control.value = BoolProperty(widget, "checked", false) ? 1 : 0; break;
        case ControlKind::progress_bar: control.value = NumberProperty(widget, "value", 0); break;
        case ControlKind::numeric:
            // "int" matches no name and yields integer; floating types default to fixed format and
            // others to decimal, as "dec" also falls to decimal.
            control.style.type = DataTypeNamed(Property(widget, "dataType").value_or("int"));
            control.style.format =
                FormatNamed(Property(widget, "format").value_or(IsFloating(control.style.type) ? "fixed" : "dec"));
            control.style.precision = static_cast<int>(NumberProperty(widget, "precision", 2));
            control.minimum = NumberProperty(widget, "minimum", control.minimum);
            control.maximum = NumberProperty(widget, "maximum", control.maximum);
            control.value = CoerceToType(UiValue(Property(widget, "value").value_or("0")), control.style.type);
            break;
        case ControlKind::ring:
        case ControlKind::list_box: readItems(widget, control); break;
        case ControlKind::table:
            for (pugi::xml_node column : widget.children("column"))
                control.columns.push_back(Property(column, "text").value_or(""));
            break;
        case ControlKind::timer:
            control.interval = NumberProperty(widget, "interval", 1.0);
            control.timerEnabled = BoolProperty(widget, "timerEnabled", false);
            break;
        case ControlKind::led:
            control.onColor = ColorProperty(widget, "onColor", control.onColor);
            control.offColor = ColorProperty(widget, "offColor", control.offColor);
            break;
        default: break;
        }
        panel.controls.push_back(std::move(control));
    }

    void readWidgets(const pugi::xml_node& node)
    {
        for (pugi::xml_node child : node.children()) {
            const std::string element = child.name();
            // A recognised control's children are not walked; menu bars are read separately;
            // layouts and layout items are descended into.
            if (element == "widget") {
                const std::string widgetClass = child.attribute("class").value();
                if (widgetClass == "QMenuBar") {
                    readMenuBar(child);
                    continue;
                }
                const auto kind = KindOf(widgetClass, Property(child, "kind").value_or(""));
                if (kind)
                    readControl(child, *kind);
                // A control holds no further controls; a tab control's pages
                // are panels of their own.
                if (!kind)
                    readWidgets(child);
            } else if (element == "layout" || element == "item") {
                readWidgets(child);
            }
        }
    }

    void readMenuBar(const pugi::xml_node& menuBar)
    {
        panel.menuBar = menuBar.attribute("name").value();
        for (pugi::xml_node menu : menuBar.children("widget"))
            for (pugi::xml_node added : menu.children("addaction")) {
                const std::string name = added.attribute("name").value();
                if (name == "separator")
                    continue;
                MenuItemDesc item;
                item.name = name;
                item.id = static_cast<int>(panel.menuItems.size()) + 1;
                panel.menuItems.push_back(item);
            }
    }

    void readActions(const pugi::xml_node& top)
    {
        for (MenuItemDesc& item : panel.menuItems) {
            // Actions are looked up as direct children of the top widget; a missing one leaves
            // empty text and callback.
            pugi::xml_node action = top.find_child_by_attribute("action", "name", item.name.c_str());
            item.text = WithoutAccessKey(Property(action, "text").value_or(""));
            item.callback = Property(action, "callback").value_or("");
        }
    }
};

}  // namespace

const char* ControlKindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::button: return "button";
    case ControlKind::text_box: return "text box";
    case ControlKind::string: return "string";
    case ControlKind::numeric: return "numeric";
    case ControlKind::ring: return "ring";
    case ControlKind::list_box: return "list box";
    case ControlKind::table: return "table";
    case ControlKind::check_box: return "check box";
    case ControlKind::led: return "LED";
    case ControlKind::timer: return "timer";
    case ControlKind::progress_bar: return "progress bar";
    case ControlKind::tab: return "tab control";
    }
    // Reached only for a value outside the enumerators listed.
    return "?";
}

std::string WithoutAccessKey(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // "&&" yields "&" and "&File" yields "File"; a trailing lone "&" is dropped, e.g. "A&"
        // gives "A".
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        plain += text[i];
    }
    return plain;
}

Result<PanelDesc> ParsePanelResource(const std::string& uiText)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(uiText.data(), uiText.size());
    if (!parsed)
        return Error{std::string("panel resource is no XML: ") + parsed.description()};
    pugi::xml_node top = document.child("ui").child("widget");
    if (!top)
        return Error{"panel resource has no top widget"};
    Reader reader;
    reader.panel.name = top.attribute("name").value();
    reader.panel.widgetClass = top.attribute("class").value();
    reader.panel.title = Property(top, "windowTitle").value_or("");
    // panelNumber is read as a number and truncated; a missing or non-positive one rejects the
    // resource together with a missing name.
    reader.panel.number = static_cast<int>(NumberProperty(top, "panelNumber", 0));
    if (reader.panel.name.empty() || reader.panel.number <= 0)
        return Error{"panel resource needs a name and a panelNumber"};
    reader.panel.closeControl = Property(top, "closeControl").value_or("");
    reader.panel.closeMenuItem = Property(top, "closeMenuItem").value_or("");
    // The whole source text is kept in the description alongside the parsed fields.
    reader.panel.resource = uiText;
    reader.collectBuddies(top);
    reader.readWidgets(top);
    reader.readActions(top);
    return reader.panel;
}
