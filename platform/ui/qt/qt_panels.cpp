// The Qt run-time's windows: built from the panel resources, kept in step
// with the control store, and turning what the user does into values and
// callbacks.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QUiLoader>

#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/runtime_core.h"

namespace {

// Colors are packed as 0xRRGGBB. For example, 0x3366FF gives red 0x33, green 0x66 and blue 0xFF,
// and bits above the low 24 are ignored.
QColor Rgb(int color)
{
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// The store keeps text as written ("\n\r" line ends included); widgets show
// lines without carriage returns.
QString Shown(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    // Only '\r' is removed, so "a\n\rb" shows as the two lines "a" and "b".
    shown.remove(QLatin1Char('\r'));
    return shown;
}

// Numeric cells show their value through the cell's number style; any other cell type shows the
// value's text form.
QString CellText(const TableCellState& cell)
{
    if (cell.type == CellType::numeric)
        return QString::fromStdString(FormatNumber(cell.value, cell.style));
    return QString::fromStdString(cell.value.asText());
}

// Something the store would hold for what was typed into a cell, or nothing.
std::optional<UiValue> CellValue(const TableCellState& cell, const QString& text)
{
    // Text cells accept whatever was typed, and ParseNumber decides for other types. An empty
    // result makes the itemChanged handler leave the store alone and redisplay the stored value.
    if (cell.type == CellType::text)
        return UiValue(text.toStdString());
    return ParseNumber(text.toStdString(), cell.style);
}

// The text color goes to all three text roles, so labels, edits and buttons follow it. The
// background sets only the Base role, and only when setBackground is true; otherwise the style's
// default stays.
void SetColors(QWidget* widget, int text, int background, bool setBackground)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, Rgb(text));
    if (setBackground)
        palette.setColor(QPalette::Base, Rgb(background));
    widget->setPalette(palette);
}

// Draws a large dot in onColor when the value is nonzero and offColor when it is zero, followed by
// the HTML-escaped label.
QString LedText(const ControlView& view)
{
    const QString color = Rgb(view.value.asInt() ? view.onColor : view.offColor).name();
    return QStringLiteral("<span style=\"color:%1; font-size:15pt\">&#9679;</span>&nbsp;%2")
        .arg(color, QString::fromStdString(view.label).toHtmlEscaped());
}

}  // namespace

// Returns null for an unknown panel, and also once the window widget has been deleted, because the
// QPointer clears itself.
QWidget* QtBackend::window(int panel) const
{
    auto found = panels_.find(panel);
    return found == panels_.end() ? nullptr : found->second.window.data();
}

// Builds the window from the panel's .ui resource text. It records one widget slot and one buddy
// slot per control in description order, which the id - 1 indexing relies on. It then wires the
// signals and pushes the store's current state into every control and into the panel.
void QtBackend::panelLoaded(int panel)
{
    const PanelDesc* desc = PanelDescription(panel);
    QByteArray text = QByteArray::fromStdString(desc->resource);
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    QUiLoader loader;
    QWidget* window = loader.load(&buffer);
    // On failure nothing is recorded, so window() stays null and later calls for this panel return
    // early.
    if (!window) {
        qWarning("panel %s cannot be built: %s", desc->name.c_str(), qPrintable(loader.errorString()));
        return;
    }
    // Closing must not delete the window: eventFilter intercepts closes, and the window lives
    // until panelDiscarded deletes it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->installEventFilter(this);
    // eventFilter reads this property to map a top-level widget back to its panel. Widgets without
    // it read as 0, which is treated as no panel.
    window->setProperty("dedidPanel", panel);
    QtPanel& built = panels_[panel];
    built.window = window;
    built.desc = desc;
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (const ControlDesc& control : desc->controls) {
        // Controls are found by object name. A missing widget still gets a null slot so later ids
        // line up, and applyControl skips it.
        QWidget* widget = window->findChild<QWidget*>(QString::fromStdString(control.name));
        built.controls.emplace_back(widget);
        QLabel* buddy = nullptr;
        // The buddy is the label whose buddy() is this widget; if several match, the last one
        // wins. The widget check stops labels without a buddy from matching a missing (null)
        // widget.
        for (QLabel* label : labels)
            if (label->buddy() == widget && widget)
                buddy = label;
        built.buddies.emplace_back(buddy);
        if (widget)
            connectControl(panel, control, widget);
    }
    for (const MenuItemDesc& item : desc->menuItems)
        if (QAction* action = window->findChild<QAction*>(QString::fromStdString(item.name)))
            connect(action, &QAction::triggered, this, [panel, id = item.id] { FireMenuItem(panel, id); });
    // Ids run from 1 to the control count, so every control takes the store's state before the
    // window is first shown.
    for (size_t id = 1; id <= desc->controls.size(); ++id)
        applyControl(panel, static_cast<int>(id));
    applyPanel(panel);
}

// Connects each widget's signals by control kind. User edits reach the store through the
// uirt::User* calls before the callback fires, so the callback reads the new value.
void QtBackend::connectControl(int panel, const ControlDesc& desc, QWidget* widget)
{
    const int id = desc.id;
    auto commit = [panel, id] { FireCtrlCallback(panel, id, kEventCommit); };
    switch (desc.kind) {
    case ControlKind::button:
        if (auto* push = qobject_cast<QPushButton*>(widget))
            push->setAutoDefault(false);  // Enter in a dialog presses its default button only
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            connect(button, &QAbstractButton::clicked, this, commit);
        }
        break;
    case ControlKind::check_box:
        // clicked, unlike toggled, is not emitted by setChecked, so applyControl's updates do not
        // echo back into the store.
        connect(qobject_cast<QCheckBox*>(widget), &QCheckBox::clicked, this, [panel, id, commit](bool checked) {
            uirt::UserChangedValue(panel, id, checked ? 1 : 0);
            commit();
        });
        break;
    case ControlKind::ring:
        // activated fires only for user choices, not for setCurrentIndex calls from applyControl.
        connect(qobject_cast<QComboBox*>(widget), &QComboBox::activated, this, [panel, id, commit](int index) {
            uirt::UserChangedValue(panel, id, index);
            commit();
        });
        break;
    case ControlKind::list_box:
        // currentRowChanged also fires for setCurrentRow and clear, hence the updating_ guard and
        // the skip of row -1.
        connect(qobject_cast<QListWidget*>(widget), &QListWidget::currentRowChanged, this,
                [this, panel, id, commit](int row) {
                    if (updating_ || row < 0)
                        return;
                    uirt::UserChangedValue(panel, id, row);
                    commit();
                });
        break;
    case ControlKind::string: {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        // Every keystroke updates the store without a callback; the commit callback fires only on
        // Return.
        connect(edit, &QLineEdit::textEdited, this,
                [panel, id](const QString& text) { uirt::UserChangedValue(panel, id, text.toStdString()); });
        connect(edit, &QLineEdit::returnPressed, this, commit);
        break;
    }
    case ControlKind::numeric: {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        // Runs when focus leaves the field or Return is pressed. Read-only controls are ignored.
        // Text that does not parse as this control's kind of number is replaced by the current
        // value and fires no callback.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, panel, id, commit] {
            const std::optional<ControlView> view = uirt::CopyControlState(panel, id);
            if (!view || view->readOnly)
                return;
            const std::optional<UiValue> typed = ParseNumber(edit->text().toStdString(), view->style);
            const std::string before = FormatNumber(view->value, view->style);
            if (!typed) {
                edit->setText(QString::fromStdString(before));  // not a number of this kind: back to the value
                return;
            }
            SetCtrlVal(panel, id, *typed);  // clamps into the range
            // Redisplays the stored, possibly clamped value. The comparison below then decides
            // whether the user actually changed anything.
            applyControl(panel, id);
            // An edit that ends with the same text as the old formatting and the same number as
            // before fires no callback.
            if (edit->text().toStdString() != before || typed->asDouble() != view->value.asDouble())
                commit();
        });
        break;
    }
    case ControlKind::table: {
        auto* table = qobject_cast<QTableWidget*>(widget);
        // The last column stretches to the table's width. Other columns start 200 pixels wide, and
        // rows are one text line plus 8 pixels high.
        table->horizontalHeader()->setStretchLastSection(true);
        table->horizontalHeader()->setDefaultSectionSize(200);
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
        // itemChanged also fires for setText and setItem from applyControl, hence the updating_
        // guard. The cell's type, data type and format are read from the store to rebuild enough
        // of a TableCellState for CellValue.
        connect(table, &QTableWidget::itemChanged, this, [this, panel, id](QTableWidgetItem* item) {
            if (updating_)
                return;
            // Store cells count from 1, so Qt's row 0, column 2 becomes row 1, column 3.
            const Cell cell{item->column() + 1, item->row() + 1};
            UiValue attribute;
            TableCellState state;
            GetTableCellAttribute(panel, id, cell, CellAttr::cell_type, &attribute);
            state.type = static_cast<CellType>(attribute.asInt());
            GetTableCellAttribute(panel, id, cell, CellAttr::data_type, &attribute);
            state.style.type = static_cast<DataType>(attribute.asInt());
            GetTableCellAttribute(panel, id, cell, CellAttr::format, &attribute);
            state.style.format = static_cast<NumberFormat>(attribute.asInt());
            if (const std::optional<UiValue> value = CellValue(state, item->text())) {
                uirt::UserChangedCell(panel, id, cell, *value);
                FireCtrlCallback(panel, id, kEventValueChanged, cell.row, cell.column);
            }
            // Redisplays in both cases: rejected text returns to the stored value, and accepted
            // text shows in its formatted form.
            applyControl(panel, id);
        });
        break;
    }
    case ControlKind::tab:
        connect(qobject_cast<QTabWidget*>(widget), &QTabWidget::currentChanged, this, [this, panel, id](int page) {
            // currentChanged also fires for insertTab and setCurrentIndex in tabPagesChanged,
            // which sets updating_ around them.
            if (!updating_ && page >= 0)
                uirt::UserChangedTab(panel, id, page);
        });
        break;
    case ControlKind::text_box:
        if (auto* box = qobject_cast<QPlainTextEdit*>(widget))
            box->setUndoRedoEnabled(false);
        break;
    case ControlKind::led:
        if (auto* led = qobject_cast<QLabel*>(widget))
            led->setTextFormat(Qt::RichText);
        break;
    // applyControl never touches a timer's visibility, so timers stay hidden.
    case ControlKind::timer: widget->hide(); break;
    case ControlKind::progress_bar: break;
    }
}

// Applies each dirty entry, with control 0 meaning the panel's own attributes. It then refits
// group boxes once per touched panel, since new visibility may have emptied or filled a box.
void QtBackend::refresh()
{
    std::set<int> touchedPanels;
    for (const auto& [panel, control] : uirt::TakeDirtyControls()) {
        if (control == 0)
            applyPanel(panel);
        else
            applyControl(panel, control);
        touchedPanels.insert(panel);
    }
    for (int panel : touchedPanels)
        if (QWidget* shown = window(panel))
            fitGroupBoxes(shown);
}

void QtBackend::applyPanel(int panel)
{
    QWidget* shown = window(panel);
    const std::optional<PanelState> state = uirt::CopyPanelState(panel);
    if (!shown || !state)
        return;
    shown->setWindowTitle(QString::fromStdString(state->title));
    // A zero size or a (0,0) position leaves what the .ui file or the window system chose.
    if (state->width > 0 && state->height > 0)
        shown->resize(state->width, state->height);
    if (state->top != 0 || state->left != 0)
        shown->move(state->left, state->top);
    fitGroupBoxes(shown);
}

// A group box shows only while it holds a visible control (a device without
// a feature hides its controls, and an empty frame would be left).
void QtBackend::fitGroupBoxes(QWidget* shown)
{
    for (QGroupBox* group : shown->findChildren<QGroupBox*>()) {
        bool any = false;
        // findChildren is recursive, so a control inside a nested box also keeps the outer box
        // shown. isHidden rather than isVisible judges children by their own flag, even in a
        // window not yet shown.
        for (QWidget* child : group->findChildren<QWidget*>())
            if (!child->isHidden() && !qobject_cast<QLabel*>(child) && !qobject_cast<QGroupBox*>(child))
                any = true;
        group->setVisible(any);
    }
}

// Copies the store's view of one control into its widget and buddy label. updating_ stays set from
// the first widget change to the end, so signals raised by these changes are ignored by the
// handlers in connectControl.
void QtBackend::applyControl(int panel, int control)
{
    auto found = panels_.find(panel);
    if (found == panels_.end() || control < 1 || control > static_cast<int>(found->second.controls.size()))
        return;
    QWidget* widget = found->second.controls[control - 1];
    QLabel* buddy = qobject_cast<QLabel*>(found->second.buddies[control - 1].data());
    const std::optional<ControlView> view = uirt::CopyControlState(panel, control);
    if (!widget || !view)
        return;
    updating_ = true;
    const ControlKind kind = view->desc->kind;
    // Timers stay hidden whatever their visible attribute says.
    if (kind != ControlKind::timer)
        widget->setVisible(view->visible);
    widget->setEnabled(!view->dimmed);
    if (buddy) {
        buddy->setVisible(view->visible);
        buddy->setEnabled(!view->dimmed);
        buddy->setText(QString::fromStdString(view->label));
    }
    // White, 0xFFFFFF, counts as the default, so a white background keeps the palette's own Base
    // color. LEDs color themselves through HTML and tables per cell, so both skip SetColors.
    const bool customBackground = view->bgColor != 0xFFFFFF;
    if (kind != ControlKind::led && kind != ControlKind::table)
        SetColors(widget, view->textColor, view->bgColor, customBackground);
    switch (kind) {
    case ControlKind::button:
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const QString label = QString::fromStdString(view->label);
            // Texts may carry '&' mnemonic markers. Comparing without them keeps "&Start" in place
            // when the label is "Start".
            if (QString(button->text()).remove(QLatin1Char('&')) != label)
                button->setText(label);
        }
        break;
    case ControlKind::check_box: {
        auto* box = qobject_cast<QCheckBox*>(widget);
        box->setChecked(view->value.asInt() != 0);
        if (QString(box->text()).remove(QLatin1Char('&')) != QString::fromStdString(view->label))
            box->setText(QString::fromStdString(view->label));
        break;
    }
    case ControlKind::string: {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        const QString text = QString::fromStdString(view->value.asText());
        if (edit->text() != text)
            edit->setText(text);
        // Read-only is only ever switched on here. A field already read-only from its .ui file
        // stays so even if the store says it is editable.
        edit->setReadOnly(view->readOnly || edit->isReadOnly());
        break;
    }
    case ControlKind::numeric: {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        // Text the user is in the middle of typing is not overwritten: the value is rewritten only
        // when the field lacks focus or has no unsaved edit.
        if (!edit->hasFocus() || !edit->isModified())
            edit->setText(QString::fromStdString(FormatNumber(view->value, view->style)));
        edit->setReadOnly(view->readOnly);
        // Hexadecimal and binary values use the fixed-width system font.
        if (view->style.format == NumberFormat::hexadecimal || view->style.format == NumberFormat::binary)
            edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        break;
    }
    case ControlKind::text_box: {
        auto* box = qobject_cast<QPlainTextEdit*>(widget);
        // maxLines + 1 blocks: the store keeps maxLines whole lines plus the unfinished partial
        // line, which takes one more block.
        box->setMaximumBlockCount(view->maxLines + 1);
        const uirt::TextBoxUpdate update = uirt::TakeTextBoxUpdate(panel, control);
        QScrollBar* bar = box->verticalScrollBar();
        // Follows the end only when the view was already at the bottom: a box scrolled up stays
        // where it is while text arrives.
        const bool atEnd = bar->value() == bar->maximum();
        if (update.reset) {
            box->setPlainText(Shown(update.text));
        } else if (!update.text.empty()) {
            QTextCursor cursor(box->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(Shown(update.text));
        }
        if (atEnd)
            bar->setValue(bar->maximum());
        break;
    }
    case ControlKind::ring: {
        auto* combo = qobject_cast<QComboBox*>(widget);
        // The combo is cleared only when its item count differs; otherwise labels are patched in
        // place.
        if (combo->count() != static_cast<int>(view->items.size()))
            combo->clear();
        for (size_t i = 0; i < view->items.size(); ++i) {
            const QString label = QString::fromStdString(view->items[i].label);
            if (static_cast<int>(i) >= combo->count())
                combo->addItem(label);
            else if (combo->itemText(static_cast<int>(i)) != label)
                combo->setItemText(static_cast<int>(i), label);
        }
        combo->setCurrentIndex(view->selected);
        break;
    }
    case ControlKind::list_box: {
        auto* list = qobject_cast<QListWidget*>(widget);
        // Extra rows are removed from the end; existing rows are relabelled only where the text
        // differs.
        while (list->count() > static_cast<int>(view->items.size()))
            delete list->takeItem(list->count() - 1);
        for (size_t i = 0; i < view->items.size(); ++i) {
            const QString label = QString::fromStdString(view->items[i].label);
            if (static_cast<int>(i) >= list->count())
                list->addItem(label);
            else if (list->item(static_cast<int>(i))->text() != label)
                list->item(static_cast<int>(i))->setText(label);
        }
        // This emits currentRowChanged, which the updating_ flag swallows.
        list->setCurrentRow(view->selected);
        break;
    }
    case ControlKind::table: {
        auto* table = qobject_cast<QTableWidget*>(widget);
        // Measured before setRowCount, so it is true only when the row count actually changes.
        const bool rowsChanged = table->rowCount() != static_cast<int>(view->rows.size());
        table->setRowCount(static_cast<int>(view->rows.size()));
        for (size_t row = 0; row < view->rows.size(); ++row)
            for (size_t column = 0; column < view->rows[row].size(); ++column) {
                const TableCellState& cell = view->rows[row][column];
                QTableWidgetItem* item = table->item(static_cast<int>(row), static_cast<int>(column));
                if (!item) {
                    item = new QTableWidgetItem;
                    table->setItem(static_cast<int>(row), static_cast<int>(column), item);
                }
                item->setText(CellText(cell));
                item->setForeground(Rgb(cell.textColor));
                // As with widgets, a white cell keeps the table's default background.
                item->setBackground(cell.bgColor == 0xFFFFFF ? QBrush() : QBrush(Rgb(cell.bgColor)));
                // A cell is editable unless the cell itself or the whole table is read-only.
                item->setFlags(cell.readOnly || view->readOnly
                                   ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                   : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
                if (cell.type == CellType::numeric)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        // New rows: every column but the last (which stretches) fits its texts.
        if (rowsChanged)
            for (int column = 0; column + 1 < table->columnCount(); ++column) {
                const int fallback = table->horizontalHeader()->defaultSectionSize();
                table->resizeColumnToContents(column);
                // The width is the content width plus 16, but never below the 200-pixel default.
                // For example, content 90 wide gives 200, and content 250 wide gives 266.
                table->setColumnWidth(column, std::max(table->columnWidth(column) + 16, fallback));
            }
        break;
    }
    case ControlKind::led: qobject_cast<QLabel*>(widget)->setText(LedText(*view)); break;
    case ControlKind::progress_bar:
        // The value is truncated toward zero, so 42.9 shows as 42.
        qobject_cast<QProgressBar*>(widget)->setValue(static_cast<int>(view->value.asDouble()));
        break;
    case ControlKind::tab:
    case ControlKind::timer: break;
    }
    updating_ = false;
}

void QtBackend::panelDiscarded(int panel)
{
    auto found = panels_.find(panel);
    if (found == panels_.end())
        return;
    // Deletes the window together with its child widgets, then forgets the panel's slot.
    delete found->second.window.data();
    panels_.erase(found);
}

void QtBackend::panelShown(int panel, bool visible, bool modal)
{
    QWidget* shown = window(panel);
    const std::optional<PanelState> state = uirt::CopyPanelState(panel);
    if (!shown || !state || state->hostPanel != 0)
        return;  // a tab page shows with its tab
    if (!visible) {
        shown->hide();
        return;
    }
    // Modality is set before show(), where Qt applies it.
    shown->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (qobject_cast<QDialog*>(shown)) {
        // Dialogs open centred on the window behind them.
        QWidget* behind = dialogParent();
        if (behind && behind != shown) {
            // adjustSize first, so width and height are the dialog's real size. For example, a
            // 300x200 dialog over a frame centred at (640,400) moves to (490,300).
            shown->adjustSize();
            const QRect frame = behind->frameGeometry();
            shown->move(frame.center() - QPoint(shown->width() / 2, shown->height() / 2));
        }
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// Adds each page panel's window to the tab widget the first time it appears, skipping pages
// without a window. It then sets each tab's visibility and, when activePage is in range, the
// current tab.
void QtBackend::tabPagesChanged(int panel, int tabControl)
{
    auto found = panels_.find(panel);
    const std::optional<ControlView> view = uirt::CopyControlState(panel, tabControl);
    if (found == panels_.end() || !view)
        return;
    auto* tabs = qobject_cast<QTabWidget*>(found->second.controls[tabControl - 1].data());
    if (!tabs)
        return;
    updating_ = true;
    for (size_t i = 0; i < view->pages.size(); ++i) {
        QWidget* page = window(view->pages[i]);
        if (!page)
            continue;
        if (tabs->indexOf(page) < 0) {
            const std::optional<PanelState> pageState = uirt::CopyPanelState(view->pages[i]);
            tabs->insertTab(static_cast<int>(i), page, QString::fromStdString(pageState->title));
        }
        tabs->setTabVisible(static_cast<int>(i), view->pageVisible[i]);
    }
    if (view->activePage >= 0 && view->activePage < tabs->count())
        tabs->setCurrentIndex(view->activePage);
    updating_ = false;
    // Runs after updating_ is cleared and reports Qt's actual current tab, which stays unchanged
    // when activePage is out of range.
    uirt::UserChangedTab(panel, tabControl, tabs->currentIndex());
}

void QtBackend::menuChanged(int panel)
{
    auto found = panels_.find(panel);
    const std::optional<PanelState> state = uirt::CopyPanelState(panel);
    if (found == panels_.end() || !state)
        return;
    for (const MenuItemDesc& item : found->second.desc->menuItems)
        if (QAction* action = found->second.window->findChild<QAction*>(QString::fromStdString(item.name)))
            action->setEnabled(!state->menuDimmed[item.id - 1]);
}

// A toolbar the store no longer has is deleted. Otherwise the toolbar is created once on its
// panel's main window, and buttons are matched to existing actions by position. Only new positions
// get an action and a connection; existing ones just update their enabled state.
void QtBackend::toolbarChanged(int toolbar)
{
    const std::optional<ToolbarState> state = uirt::CopyToolbarState(toolbar);
    QPointer<QToolBar>& bar = toolbars_[toolbar];
    if (!state) {
        delete bar.data();
        toolbars_.erase(toolbar);
        return;
    }
    auto* mainWindow = qobject_cast<QMainWindow*>(window(state->panel));
    if (!mainWindow)
        return;
    if (!bar) {
        bar = mainWindow->addToolBar(QStringLiteral("Acquisition"));
        bar->setObjectName(QStringLiteral("toolbar%1").arg(toolbar));
        bar->setMovable(false);
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    const QList<QAction*> actions = bar->actions();
    for (size_t i = 0; i < state->buttons.size(); ++i) {
        const ToolbarButtonState& button = state->buttons[i];
        QAction* action = static_cast<int>(i) < actions.size() ? actions[i] : nullptr;
        if (!action) {
            QString image = QString::fromStdString(button.imageFile);
            if (!QFile::exists(image))
                image = QStringLiteral(":/ui/") + QFileInfo(image).fileName();
            action = bar->addAction(QIcon(image), QString::fromStdString(button.description));
            action->setToolTip(QString::fromStdString(button.description));
            connect(action, &QAction::triggered, this,
                    [toolbar, index = static_cast<int>(i) + 1] { FireToolbarButton(toolbar, index); });
        }
        action->setEnabled(!button.dimmed);
    }
}

// Fires the close control as a commit if one is named. Otherwise every menu item whose name
// matches the close menu item fires. With neither set, the request does nothing and the window
// stays open.
void QtBackend::closeRequested(int panel)
{
    auto found = panels_.find(panel);
    if (found == panels_.end())
        return;
    const PanelDesc* desc = found->second.desc;
    if (!desc->closeControl.empty())
        FireCtrlCallback(panel, FindControl(panel, desc->closeControl), kEventCommit);
    else if (!desc->closeMenuItem.empty())
        for (const MenuItemDesc& item : desc->menuItems)
            if (item.name == desc->closeMenuItem)
                FireMenuItem(panel, item.id);
}

bool QtBackend::eventFilter(QObject* watched, QEvent* event)
{
    auto* shown = qobject_cast<QWidget*>(watched);
    const int panel = shown ? shown->property("dedidPanel").toInt() : 0;
    // Only top-level panel windows are handled; a panel's child widgets pass through.
    if (panel > 0 && shown->isWindow()) {
        // Closing a window or Escape in a dialog goes through the panel's own
        // Cancel or Exit, so the program's state always follows.
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && qobject_cast<QDialog*>(shown);
        if (event->type() == QEvent::Close || escape) {
            // Ignoring the event and returning true keeps Qt from closing the window; the panel's
            // callback decides what happens.
            event->ignore();
            closeRequested(panel);
            return true;
        }
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            // Every move and resize is written to the store, so the panel's attributes match the
            // window. geometry() excludes the window frame.
            const QRect geometry = shown->geometry();
            uirt::UserMovedPanel(panel, geometry.top(), geometry.left(), geometry.width(), geometry.height());
        }
    }
    return QObject::eventFilter(watched, event);
}
