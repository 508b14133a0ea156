// Values and attributes of each kind of control, list, ring and table items,
// and text boxes that keep a bounded number of lines.
#include "tests/ui/headless_fixture.h"

namespace {

using Controls = HeadlessUi;

TEST_F(Controls, NumericsConvertToTheirDataTypeAndStayInRange)
{
    const int setup = load(SETUP_PAN);
    int value = 0;
    // 12.9 set into an integer control reads back as 12.
    ASSERT_EQ(SetCtrlVal(setup, SETUP_PAN_MaxDaqSize, 12.9), 0);
    GetCtrlVal(setup, SETUP_PAN_MaxDaqSize, &value);
    EXPECT_EQ(value, 12);
    // 100000 is clamped to 4095.
    SetCtrlVal(setup, SETUP_PAN_MaxDaqSize, 100000);
    GetCtrlVal(setup, SETUP_PAN_MaxDaqSize, &value);
    EXPECT_EQ(value, 4095);  // the resource's maximum

    const int dbg = load(DBG_PANEL);
    // The data type changes at run time; afterwards the control holds 25.0 as a float and reports
    // the fixed format.
    ASSERT_EQ(SetCtrlAttribute(dbg, DBG_PANEL_CUST_PAR_DATA, Attr::data_type, static_cast<int>(DataType::float32)), 0);
    SetCtrlAttribute(dbg, DBG_PANEL_CUST_PAR_DATA, Attr::precision, 4);
    SetCtrlVal(dbg, DBG_PANEL_CUST_PAR_DATA, 25.0);
    double number = 0;
    GetCtrlVal(dbg, DBG_PANEL_CUST_PAR_DATA, &number);
    EXPECT_DOUBLE_EQ(number, 25.0);
    UiValue format;
    GetCtrlAttribute(dbg, DBG_PANEL_CUST_PAR_DATA, Attr::format, &format);
    EXPECT_EQ(format.asInt(), static_cast<int>(NumberFormat::fixed));

    SetCtrlAttribute(dbg, DBG_PANEL_CUST_PAR_DATA, Attr::data_type, static_cast<int>(DataType::unsigned_integer));
    // -1 into an unsigned control wraps to 0xFFFFFFFF instead of being clamped to 0.
    SetCtrlVal(dbg, DBG_PANEL_CUST_PAR_DATA, -1);
    unsigned bits = 0;
    GetCtrlVal(dbg, DBG_PANEL_CUST_PAR_DATA, &bits);
    EXPECT_EQ(bits, 0xFFFFFFFFu);
}

TEST(NumberFormat, ShowsAndReadsEveryFormat)
{
    struct Case {
        NumberStyle style;
        UiValue value;
        const char* shown;
    };
    const Case cases[] = {
        {{DataType::unsigned_integer, NumberFormat::hexadecimal, 0}, 0x8405, "8405"},
        {{DataType::unsigned_integer, NumberFormat::binary, 0}, 5, "101"},
        {{DataType::integer, NumberFormat::decimal, 0}, -40, "-40"},
        {{DataType::float32, NumberFormat::fixed, 6}, 12.5, "12.500000"},
        {{DataType::float32, NumberFormat::scientific, 4}, 0.00005, "5.0000e-05"},
    };
    // Each value is formatted, then parsed back. The expected value is coerced to the style's
    // type, so float32 0.00005 is compared with the float32 that the parse produces.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.style), c.shown);
        const auto read = ParseNumber(c.shown, c.style);
        ASSERT_TRUE(read) << c.shown;
        EXPECT_DOUBLE_EQ(read->asDouble(), CoerceToType(c.value, c.style.type).asDouble());
    }
    // Trailing text, a sign on an unsigned number, the digit 2 in binary and an empty string are
    // each refused.
    EXPECT_FALSE(ParseNumber("12x", {DataType::integer, NumberFormat::decimal, 0}));
    EXPECT_FALSE(ParseNumber("-1", {DataType::unsigned_integer, NumberFormat::decimal, 0}));
    EXPECT_FALSE(ParseNumber("102", {DataType::unsigned_integer, NumberFormat::binary, 0}));
    EXPECT_FALSE(ParseNumber("", {DataType::float64, NumberFormat::fixed, 2}));
    // Hexadecimal values are shown without a prefix (0x8405 as "8405"), but a 0x prefix is
    // accepted when parsing.
    EXPECT_EQ(ParseNumber("0x1F", {DataType::unsigned_integer, NumberFormat::hexadecimal, 0})->asInt(), 0x1F);
}

TEST_F(Controls, StringsCheckBoxesLedsAndProgressBars)
{
    const int main = load(CAN_PANEL);
    std::string text;
    SetCtrlVal(main, CAN_PANEL_StatusLine, "Bus OK");
    GetCtrlVal(main, CAN_PANEL_StatusLine, &text);
    EXPECT_EQ(text, "Bus OK");
    int on = 0;
    // Any nonzero value turns the LED on, so 7 reads back as 1.
    SetCtrlVal(main, CAN_PANEL_RX_LED, 7);
    GetCtrlVal(main, CAN_PANEL_RX_LED, &on);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(SetCtrlAttribute(main, CAN_PANEL_RX_LED, Attr::on_color, 0xFF0000), 0);
    // Attributes are checked against the kind of control: a string control has no on_color but has
    // text_color.
    EXPECT_EQ(SetCtrlAttribute(main, CAN_PANEL_StatusLine, Attr::on_color, 0xFF0000), kUiBadAttribute);
    EXPECT_EQ(SetCtrlAttribute(main, CAN_PANEL_StatusLine, Attr::text_color, 0xFF0000), 0);
    UiValue color;
    GetCtrlAttribute(main, CAN_PANEL_StatusLine, Attr::text_color, &color);
    EXPECT_EQ(color.asInt(), 0xFF0000);

    const int flash = load(FLASH_PAN);
    double progress = 0;
    SetCtrlVal(flash, FLASH_PAN_PROGBAR, 42.5);
    GetCtrlVal(flash, FLASH_PAN_PROGBAR, &progress);
    EXPECT_DOUBLE_EQ(progress, 42.5);
    // Distinct codes report a control kind that takes no value, an unknown control and an unknown
    // panel.
    EXPECT_EQ(SetCtrlVal(flash, FLASH_PAN_ERASE, 1), kUiWrongKind);
    EXPECT_EQ(SetCtrlVal(flash, 999, 1), kUiBadControl);
    EXPECT_EQ(SetCtrlVal(12345, 1, 1), kUiBadPanel);
}

TEST_F(Controls, TextBoxesAppendAndDropTheOldestLinesBeyondTheirBound)
{
    const int main = load(CAN_PANEL);
    // Each SetCtrlVal on a text box appends. "two " and "half\n" join into one line, giving three
    // lines.
    SetCtrlVal(main, CAN_PANEL_Info_Out, "one\n");
    SetCtrlVal(main, CAN_PANEL_Info_Out, "two ");
    SetCtrlVal(main, CAN_PANEL_Info_Out, "half\nthree\n");
    std::string text;
    GetCtrlVal(main, CAN_PANEL_Info_Out, &text);
    EXPECT_EQ(text, "one\ntwo half\nthree\n");

    // Lowering the bound trims the text at once: of the three lines, the oldest is dropped.
    ASSERT_EQ(SetCtrlAttribute(main, CAN_PANEL_Info_Out, Attr::max_lines, 2), 0);
    GetCtrlVal(main, CAN_PANEL_Info_Out, &text);
    EXPECT_EQ(text, "two half\nthree\n");
    // Appending a third line drops "two half", so two lines remain.
    SetCtrlVal(main, CAN_PANEL_Info_Out, "four\n");
    GetCtrlVal(main, CAN_PANEL_Info_Out, &text);
    EXPECT_EQ(text, "three\nfour\n");

    // ResetTextBox replaces the whole text instead of appending.
    ResetTextBox(main, CAN_PANEL_Info_Out, "");
    GetCtrlVal(main, CAN_PANEL_Info_Out, &text);
    EXPECT_EQ(text, "");
    UiValue bound;
    const int sys = load(SYS_PANEL);
    GetCtrlAttribute(sys, SYS_PANEL_TEXTBOX, Attr::max_lines, &bound);
    // The SYS_PANEL text box gets a bound of at least 100000 lines from its resource.
    EXPECT_GE(bound.asInt(), 100000);
}

TEST_F(Controls, RingsAndListsKeepLabelsValuesAndSelection)
{
    const int msg = load(MSG_PANEL);
    const int list = MSG_PANEL_MSG_LIST;
    // Each insert returns the new item's index, and -1 appends. The first item goes to 0, the
    // header inserted at 0 pushes it to 1, and the last append lands at 2.
    EXPECT_EQ(InsertListItem(msg, list, -1, " 0x101 | 8", 0x101), 0);
    EXPECT_EQ(InsertListItem(msg, list, 0, " ID    | DLC", 0), 0);
    EXPECT_EQ(InsertListItem(msg, list, -1, " 0x102 | 8", 0x102), 2);
    ASSERT_EQ(ReplaceListItem(msg, list, 1, " 0x101 | 4", 0x101), 0);
    int count = 0, index = -1;
    GetNumListItems(msg, list, &count);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(GetIndexFromValue(msg, list, &index, 0x102), 0);
    EXPECT_EQ(index, 2);
    std::string label;
    GetLabelFromIndex(msg, list, 1, &label);
    EXPECT_EQ(label, " 0x101 | 4");
    // Index 3 is one past the three items.
    EXPECT_EQ(GetLabelFromIndex(msg, list, 3, &label), kUiBadIndex);
    EXPECT_EQ(GetIndexFromValue(msg, list, &index, 0x555), kUiBadValue);

    // SetCtrlVal on a list selects the item with that value, here index 2.
    ASSERT_EQ(SetCtrlVal(msg, list, 0x102), 0);
    GetCtrlIndex(msg, list, &index);
    EXPECT_EQ(index, 2);
    DeleteListItem(msg, list, 0, 1);  // the selection follows its item
    UiValue value;
    GetCtrlVal(msg, list, &value);
    EXPECT_EQ(value.asInt(), 0x102);
    // Clearing the list leaves no selection, shown as index -1.
    ClearListCtrl(msg, list);
    GetNumListItems(msg, list, &count);
    EXPECT_EQ(count, 0);
    GetCtrlIndex(msg, list, &index);
    EXPECT_EQ(index, -1);

    const int dbg = load(DBG_PANEL);  // a ring with text values
    // The ring is expected to hold one item from its resource, so the appended item is index 1.
    // Its value is text, and GetCtrlVal returns that text.
    InsertListItem(dbg, DBG_PANEL_CUST_PAR_LIST, -1, "Speed", "7; 1; 3; 0.000000; 1.000000");
    ASSERT_EQ(SetCtrlIndex(dbg, DBG_PANEL_CUST_PAR_LIST, 1), 0);
    std::string text;
    GetCtrlVal(dbg, DBG_PANEL_CUST_PAR_LIST, &text);
    EXPECT_EQ(text, "7; 1; 3; 0.000000; 1.000000");
}

TEST_F(Controls, TablesHoldTypedCellsWithColoursAndReadOnlyFlags)
{
    // The resource gives the table three columns and no rows; -1 appends three rows.
    const int panel = load(PARAMLIST);
    const int table = PARAMLIST_TABLE;
    int columns = 0, rows = 0;
    GetNumTableColumns(panel, table, &columns);
    EXPECT_EQ(columns, 3);
    ASSERT_EQ(InsertTableRows(panel, table, -1, 3), 0);
    GetNumTableRows(panel, table, &rows);
    EXPECT_EQ(rows, 3);

    // Cells are {column, row}, counting from 1. The bad-index checks bear this out: with 3 columns
    // and 2 rows, {4, 1} and {1, 3} are refused.
    const Cell value{2, 3};
    SetTableCellAttribute(panel, table, value, CellAttr::cell_type, static_cast<int>(CellType::numeric));
    SetTableCellAttribute(panel, table, value, CellAttr::data_type, static_cast<int>(DataType::integer));
    // 4294967295 into a signed 32-bit integer cell reads back as -1.
    ASSERT_EQ(SetTableCellVal(panel, table, value, 4294967295u), 0);
    UiValue read;
    GetTableCellVal(panel, table, value, &read);
    EXPECT_EQ(read.asInt(), -1);  // a signed 32-bit cell
    SetTableCellAttribute(panel, table, value, CellAttr::text_color, 0x0000FF);
    SetTableCellAttribute(panel, table, value, CellAttr::read_only, 1);
    UiValue attribute;
    GetTableCellAttribute(panel, table, value, CellAttr::text_color, &attribute);
    EXPECT_EQ(attribute.asInt(), 0x0000FF);
    GetTableCellAttribute(panel, table, value, CellAttr::read_only, &attribute);
    EXPECT_EQ(attribute.asInt(), 1);

    SetTableCellVal(panel, table, {1, 1}, "first");
    // Deleting row 1 moves cell {2, 3} to {2, 2}, and its value moves with it.
    DeleteTableRows(panel, table, 1, 1);
    GetNumTableRows(panel, table, &rows);
    EXPECT_EQ(rows, 2);
    GetTableCellVal(panel, table, {2, 2}, &read);  // the edited row moved up
    EXPECT_EQ(read.asInt(), -1);
    EXPECT_EQ(SetTableCellVal(panel, table, {4, 1}, 1), kUiBadIndex);
    EXPECT_EQ(SetTableCellVal(panel, table, {1, 3}, 1), kUiBadIndex);
    // A count of -1 deletes every row from row 1 on.
    DeleteTableRows(panel, table, 1, -1);
    GetNumTableRows(panel, table, &rows);
    EXPECT_EQ(rows, 0);
}

TEST_F(Controls, TabPagesComeFromPanelsInOrderAndCanBeHidden)
{
    const int main = load(CAN_PANEL);
    const std::vector<int> pages{MAIN_PARAM, TERMINAL, PARAMLIST, MSG_PANEL, FLASH_PAN, DBG_PANEL};
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(InsertTabPageFromPanel(main, CAN_PANEL_TAB_AREA, load(pages[i])), static_cast<int>(i));
    ASSERT_EQ(SetTabPageVisible(main, CAN_PANEL_TAB_AREA, 5, false), 0);
    bool visible = true;
    GetTabPageVisible(main, CAN_PANEL_TAB_AREA, 5, &visible);
    EXPECT_FALSE(visible);
    // A hidden page cannot be made active.
    EXPECT_EQ(SetActiveTabPage(main, CAN_PANEL_TAB_AREA, 5), kUiBadIndex);  // a hidden page
    ASSERT_EQ(SetActiveTabPage(main, CAN_PANEL_TAB_AREA, 2), 0);
    int active = -1;
    GetActiveTabPage(main, CAN_PANEL_TAB_AREA, &active);
    EXPECT_EQ(active, 2);
    // Info_Out is not a tab control, so no page can be added to it.
    EXPECT_EQ(InsertTabPageFromPanel(main, CAN_PANEL_Info_Out, load(TERMINAL)), kUiWrongKind);
}

TEST_F(Controls, DimmedButtonsIgnoreCommits)
{
    const int flash = load(FLASH_PAN);
    int calls = 0;
    BindCtrlCallback("ClbFlash", [&](int, int, int, void*, int, int) { return ++calls, 0; });
    // While ERASE is dimmed, a commit does not reach ClbFlash; clearing the dim brings the
    // callback back.
    SetCtrlAttribute(flash, FLASH_PAN_ERASE, Attr::dimmed, 1);
    FireCtrlCallback(flash, FLASH_PAN_ERASE, kEventCommit);
    EXPECT_EQ(calls, 0);
    SetCtrlAttribute(flash, FLASH_PAN_ERASE, Attr::dimmed, 0);
    FireCtrlCallback(flash, FLASH_PAN_ERASE, kEventCommit);
    EXPECT_EQ(calls, 1);
}

}  // namespace
