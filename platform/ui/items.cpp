// List, ring and table items and tab pages in the run-time's store.
#include "platform/ui/runtime_core.h"

using namespace uirt;

namespace {

// Rings and list boxes keep their entries in the same items vector, so every list operation in
// this file accepts either kind and refuses tables, tabs and the rest.
bool IsList(const ControlState& state)
{
    return state.desc->kind == ControlKind::ring || state.desc->kind == ControlKind::list_box;
}

// Runs the work on a ring or list box and returns its result; any other kind gets kUiWrongKind
// before the work runs, and the changes flag goes to WithControl unchanged.
template <typename Work>
int WithList(int panel, int control, bool changes, Work work)
{
    return WithControl(panel, control, changes, [&](ControlState& state) {
        return IsList(state) ? work(state) : static_cast<int>(kUiWrongKind);
    });
}

// Keeps the selection on an item and the value equal to the selected item's.
void FixSelection(ControlState& state)
{
    // An empty list has no selection (-1) and value 0; otherwise an out-of-range selection is
    // clamped, e.g. 3 items with selected 5 become selected 2, and the value is copied from
    // items[2].
    const int count = static_cast<int>(state.items.size());
    if (count == 0) {
        state.selected = -1;
        state.value = 0;
        return;
    }
    if (state.selected < 0)
        state.selected = 0;
    if (state.selected >= count)
        state.selected = count - 1;
    state.value = state.items[state.selected].value;
}

// Table cells are addressed 1-based in both directions, so cell (1,1) is rows[0][0]; the column
// bound comes from the control's column descriptions, not from the row vector, and the kind is
// checked before any bounds.
template <typename Work>
int WithCell(int panel, int control, Cell cell, bool changes, Work work)
{
    return WithControl(panel, control, changes, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::table)
            return static_cast<int>(kUiWrongKind);
        if (cell.row < 1 || cell.row > static_cast<int>(state.rows.size()) || cell.column < 1 ||
            cell.column > static_cast<int>(state.desc->columns.size()))
            return static_cast<int>(kUiBadIndex);
        return work(state.rows[cell.row - 1][cell.column - 1]);
    });
}

}  // namespace

// Index -1 or the current count appends; the return value is the 0-based position used, so callers
// that passed -1 learn where the item went.
int InsertListItem(int panel, int control, int index, const std::string& label, const UiValue& value)
{
    return WithList(panel, control, true, [&](ControlState& state) {
        const int count = static_cast<int>(state.items.size());
        if (index < -1 || index > count)
            return static_cast<int>(kUiBadIndex);
        const int at = index == -1 ? count : index;
        state.items.insert(state.items.begin() + at, ItemDesc{label, value});
        // Shifting the selection keeps it on the same item: with [a,b,c] and b selected (1),
        // inserting at 0 moves it to 2, inserting at 2 leaves it at 1; on an empty list
        // FixSelection then picks the new item.
        if (state.selected >= at && count > 0)
            ++state.selected;
        FixSelection(state);
        return at;
    });
}

// The selection index stays put; if the replaced item is the selected one, FixSelection refreshes
// the control value from the new item's value.
int ReplaceListItem(int panel, int control, int index, const std::string& label, const UiValue& value)
{
    return WithList(panel, control, true, [&](ControlState& state) {
        if (index < 0 || index >= static_cast<int>(state.items.size()))
            return static_cast<int>(kUiBadIndex);
        state.items[index] = ItemDesc{label, value};
        FixSelection(state);
        return 0;
    });
}

// Index may equal the size, which deletes nothing; count -1 means through the end, and larger
// counts are cut at the end.
int DeleteListItem(int panel, int control, int index, int count)
{
    return WithList(panel, control, true, [&](ControlState& state) {
        const int size = static_cast<int>(state.items.size());
        if (index < 0 || index > size || count < -1)
            return static_cast<int>(kUiBadIndex);
        const int end = count == -1 ? size : std::min(size, index + count);
        state.items.erase(state.items.begin() + index, state.items.begin() + end);
        // A selection past the removed range moves down by its length and one inside it moves to
        // the first item after the range, e.g. 5 items, delete index 1 count 2: selected 3 becomes
        // 1, selected 2 becomes 1; deleting index 3 to the end with selected 4 gives 3, which
        // FixSelection clamps to 2.
        if (state.selected >= end)
            state.selected -= end - index;
        else if (state.selected >= index)
            state.selected = index;
        FixSelection(state);
        return 0;
    });
}

// Deleting from 0 to the end leaves selected -1 and value 0.
int ClearListCtrl(int panel, int control)
{
    return DeleteListItem(panel, control, 0, -1);
}

int GetNumListItems(int panel, int control, int* count)
{
    return WithList(panel, control, false, [&](ControlState& state) {
        *count = static_cast<int>(state.items.size());
        return 0;
    });
}

// Returns the first item whose value compares equal; when none matches, *index is left untouched
// and kUiBadValue is returned.
int GetIndexFromValue(int panel, int control, int* index, const UiValue& value)
{
    return WithList(panel, control, false, [&](ControlState& state) {
        for (size_t i = 0; i < state.items.size(); ++i)
            if (state.items[i].value == value) {
                *index = static_cast<int>(i);
                return 0;
            }
        return static_cast<int>(kUiBadValue);
    });
}

int GetValueFromIndex(int panel, int control, int index, UiValue* value)
{
    return WithList(panel, control, false, [&](ControlState& state) {
        if (index < 0 || index >= static_cast<int>(state.items.size()))
            return static_cast<int>(kUiBadIndex);
        *value = state.items[index].value;
        return 0;
    });
}

int GetLabelFromIndex(int panel, int control, int index, std::string* label)
{
    return WithList(panel, control, false, [&](ControlState& state) {
        if (index < 0 || index >= static_cast<int>(state.items.size()))
            return static_cast<int>(kUiBadIndex);
        *label = state.items[index].label;
        return 0;
    });
}

// Reports -1 for an empty list, as FixSelection leaves it.
int GetCtrlIndex(int panel, int control, int* index)
{
    return WithList(panel, control, false, [&](ControlState& state) {
        *index = state.selected;
        return 0;
    });
}

// Setting the index also sets the control value to that item's value through FixSelection.
int SetCtrlIndex(int panel, int control, int index)
{
    return WithList(panel, control, true, [&](ControlState& state) {
        if (index < 0 || index >= static_cast<int>(state.items.size()))
            return static_cast<int>(kUiBadIndex);
        state.selected = index;
        FixSelection(state);
        return 0;
    });
}

// Row index is 1-based: -1 or rows+1 appends, 0 is refused; each new row has one default cell per
// described column; unlike InsertListItem it returns 0, not the position.
int InsertTableRows(int panel, int control, int index, int count)
{
    return WithControl(panel, control, true, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::table)
            return static_cast<int>(kUiWrongKind);
        const int rows = static_cast<int>(state.rows.size());
        if (count < 0 || index < -1 || index == 0 || index > rows + 1)
            return static_cast<int>(kUiBadIndex);
        // With 3 rows, index 1 gives at 0 (before the first row) and index 4 gives at 3 (after the
        // last).
        const int at = index == -1 ? rows : index - 1;
        std::vector<TableCellState> row(state.desc->columns.size());
        state.rows.insert(state.rows.begin() + at, count, row);
        return 0;
    });
}

int DeleteTableRows(int panel, int control, int index, int count)
{
    return WithControl(panel, control, true, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::table)
            return static_cast<int>(kUiWrongKind);
        const int rows = static_cast<int>(state.rows.size());
        if (index < 1 || index > rows + 1 || count < -1)
            return static_cast<int>(kUiBadIndex);
        // end is a 0-based exclusive bound, e.g. 5 rows, index 2, count 2: end 3, so rows[1] and
        // rows[2], table rows 2 and 3, are erased; index rows+1 or count 0 erases nothing.
        const int end = count == -1 ? rows : std::min(rows, index - 1 + count);
        state.rows.erase(state.rows.begin() + (index - 1), state.rows.begin() + end);
        return 0;
    });
}

int GetNumTableRows(int panel, int control, int* rows)
{
    return WithControl(panel, control, false, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::table)
            return static_cast<int>(kUiWrongKind);
        *rows = static_cast<int>(state.rows.size());
        return 0;
    });
}

int GetNumTableColumns(int panel, int control, int* columns)
{
    return WithControl(panel, control, false, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::table)
            return static_cast<int>(kUiWrongKind);
        *columns = static_cast<int>(state.desc->columns.size());
        return 0;
    });
}

// Numeric cells store the value converted to the cell's data type; any other cell type stores its
// text form.
int SetTableCellVal(int panel, int control, Cell cell, const UiValue& value)
{
    return WithCell(panel, control, cell, true, [&](TableCellState& state) {
        state.value = state.type == CellType::numeric ? CoerceToType(value, state.style.type) : UiValue(value.asText());
        return 0;
    });
}

int GetTableCellVal(int panel, int control, Cell cell, UiValue* value)
{
    return WithCell(panel, control, cell, false, [&](TableCellState& state) {
        *value = state.value;
        return 0;
    });
}

int SetTableCellAttribute(int panel, int control, Cell cell, CellAttr attribute, const UiValue& value)
{
    return WithCell(panel, control, cell, true, [&](TableCellState& state) {
        // Every attribute value is read as an integer; the enumerated ones are range-checked
        // before the cast, while colors are stored as given.
        const int number = static_cast<int>(value.asInt());
        switch (attribute) {
        case CellAttr::cell_type:
            if (number != 0 && number != 1)
                return static_cast<int>(kUiBadValue);
            // Changing the cell type converts the stored value to match, so a cell never holds a
            // value of the other kind.
            state.type = static_cast<CellType>(number);
            state.value = state.type == CellType::numeric ? CoerceToType(state.value, state.style.type)
                                                          : UiValue(state.value.asText());
            break;
        case CellAttr::data_type:
            if (number < 0 || number > static_cast<int>(DataType::float64))
                return static_cast<int>(kUiBadValue);
            state.style.type = static_cast<DataType>(number);
            // A new data type only re-converts numeric cells; text cells keep their text.
            if (state.type == CellType::numeric)
                state.value = CoerceToType(state.value, state.style.type);
            break;
        case CellAttr::format:
            if (number < 0 || number > static_cast<int>(NumberFormat::scientific))
                return static_cast<int>(kUiBadValue);
            state.style.format = static_cast<NumberFormat>(number);
            break;
        case CellAttr::precision:
            // Precision is held to 0..15, the same range FormatNumber clamps to.
            if (number < 0 || number > 15)
                return static_cast<int>(kUiBadValue);
            state.style.precision = number;
            break;
        case CellAttr::text_color: state.textColor = number; break;
        case CellAttr::text_bg_color: state.bgColor = number; break;
        case CellAttr::read_only: state.readOnly = number != 0; break;
        }
        return 0;
    });
}

int GetTableCellAttribute(int panel, int control, Cell cell, CellAttr attribute, UiValue* value)
{
    return WithCell(panel, control, cell, false, [&](TableCellState& state) {
        switch (attribute) {
        // Enumerated attributes come back as their integer values, read-only as 1 or 0.
        case CellAttr::cell_type: *value = static_cast<int>(state.type); break;
        case CellAttr::data_type: *value = static_cast<int>(state.style.type); break;
        case CellAttr::format: *value = static_cast<int>(state.style.format); break;
        case CellAttr::precision: *value = state.style.precision; break;
        case CellAttr::text_color: *value = state.textColor; break;
        case CellAttr::text_bg_color: *value = state.bgColor; break;
        case CellAttr::read_only: *value = state.readOnly ? 1 : 0; break;
        }
        return 0;
    });
}

namespace uirt {

void UserChangedCell(int panel, int control, Cell cell, const UiValue& value)
{
    // The user's value is stored as given, without the conversion SetTableCellVal applies; a bad
    // cell address is ignored because the result is dropped.
    WithCell(panel, control, cell, false, [&](TableCellState& state) {
        state.value = value;
        return 0;
    });
}

void UserChangedTab(int panel, int control, int pageIndex)
{
    // Stores the page index as reported, without the kind or visibility checks of
    // SetActiveTabPage; a lookup failure is dropped.
    WithControl(panel, control, false, [&](ControlState& state) {
        state.activePage = pageIndex;
        return 0;
    });
}

}  // namespace uirt

int InsertTabPageFromPanel(int panel, int tabControl, int pagePanel)
{
    // Locks the store itself instead of using WithControl, because both the tab control and the
    // page panel must be looked up and changed under one lock.
    Store& store = TheStore();
    int page = 0;
    {
        std::lock_guard lock(store.mutex);
        int error = 0;
        ControlState* state = FindControlState(store, panel, tabControl, &error);
        if (!state)
            return error;
        if (state->desc->kind != ControlKind::tab)
            return kUiWrongKind;
        PanelState* pageState = FindPanel(store, pagePanel);
        // The page panel must exist, differ from the host and not already be hosted (hostPanel 0),
        // so a panel sits on at most one tab control.
        if (!pageState || pagePanel == panel || pageState->hostPanel != 0)
            return kUiBadPanel;
        pageState->hostPanel = panel;
        state->pages.push_back(pagePanel);
        state->pageVisible.push_back(true);
        // New pages are visible, and the returned value is their 0-based page index.
        page = static_cast<int>(state->pages.size()) - 1;
    }
    // The backend is told after the lock's scope has ended, so the store mutex is not held during
    // that call.
    store.backend->tabPagesChanged(panel, tabControl);
    return page;
}

int SetTabPageVisible(int panel, int tabControl, int pageIndex, bool visible)
{
    // Hiding a page leaves activePage unchanged.
    const int result = WithControl(panel, tabControl, false, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::tab)
            return static_cast<int>(kUiWrongKind);
        if (pageIndex < 0 || pageIndex >= static_cast<int>(state.pages.size()))
            return static_cast<int>(kUiBadIndex);
        state.pageVisible[pageIndex] = visible;
        return 0;
    });
    // Only a successful change posts a redraw; the posted work fetches the backend when it runs
    // and does nothing if none is present then.
    if (result == 0)
        PostToUserInterface([panel, tabControl] {
            if (UiBackend* backend = Backend())
                backend->tabPagesChanged(panel, tabControl);
        });
    return result;
}

int GetTabPageVisible(int panel, int tabControl, int pageIndex, bool* visible)
{
    return WithControl(panel, tabControl, false, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::tab)
            return static_cast<int>(kUiWrongKind);
        if (pageIndex < 0 || pageIndex >= static_cast<int>(state.pages.size()))
            return static_cast<int>(kUiBadIndex);
        *visible = state.pageVisible[pageIndex];
        return 0;
    });
}

int GetTabPagePanel(int panel, int tabControl, int pageIndex, int* pagePanel)
{
    return WithControl(panel, tabControl, false, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::tab)
            return static_cast<int>(kUiWrongKind);
        if (pageIndex < 0 || pageIndex >= static_cast<int>(state.pages.size()))
            return static_cast<int>(kUiBadIndex);
        *pagePanel = state.pages[pageIndex];
        return 0;
    });
}

int SetActiveTabPage(int panel, int tabControl, int pageIndex)
{
    const int result = WithControl(panel, tabControl, false, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::tab)
            return static_cast<int>(kUiWrongKind);
        // A hidden page cannot be made active and is refused with the same kUiBadIndex as an
        // out-of-range one.
        if (pageIndex < 0 || pageIndex >= static_cast<int>(state.pages.size()) || !state.pageVisible[pageIndex])
            return static_cast<int>(kUiBadIndex);
        state.activePage = pageIndex;
        return 0;
    });
    if (result == 0)
        PostToUserInterface([panel, tabControl] {
            if (UiBackend* backend = Backend())
                backend->tabPagesChanged(panel, tabControl);
        });
    return result;
}

int GetActiveTabPage(int panel, int tabControl, int* pageIndex)
{
    return WithControl(panel, tabControl, false, [&](ControlState& state) {
        if (state.desc->kind != ControlKind::tab)
            return static_cast<int>(kUiWrongKind);
        *pageIndex = state.activePage;
        return 0;
    });
}
