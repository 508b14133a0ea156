// The Qt run-time's widgets follow the control store, and what the user does
// in them reaches the store and the callbacks (offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <cstdlib>
#include <thread>

#include "platform/ui/qt/qt_user_interface.h"
#include "platform/ui/uirt.h"
#include "ui/dedid_uir.h"
#include "ui/panels.h"

namespace {

// Each test starts the Qt run-time with the panel resources on the offscreen platform. TearDown
// uninstalls the run-time and then unbinds every callback, so no lambda that captured a finished
// test's locals can be called later.
class QtWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "Qt's own threads are not instrumented for ThreadSanitizer and give false reports";
#endif
        // This must be set before UseQtUserInterface so that whatever Qt application it starts
        // uses the offscreen platform. The 1 replaces any value already in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        UseQtUserInterface(argc_, argv_, DedidPanelResources());
    }
    void TearDown() override
    {
        UninstallUserInterface();
        UnbindAllCallbacks();
    }

    // Returns the first descendant of type T with the given object name, searching each top-level
    // widget in turn, or nullptr when none matches. findChild looks only below a top-level widget,
    // so a top-level widget with that name is not found here.
    template <typename T>
    T* widget(const char* name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (T* found = top->findChild<T*>(QString::fromLatin1(name)))
                return found;
        return nullptr;
    }

    // These are members rather than SetUp locals so they outlive SetUp. argv ends in a null
    // pointer, as C convention expects.
    int argc_ = 1;
    // The buffer is writable because argv holds char*. "uirt_qt_widgets" is 15 characters, plus
    // the terminator, which fills all 16.
    char name_[16] = "uirt_qt_widgets";
    char* argv_[2] = {name_, nullptr};
};

// 20000 lines are written from a second thread, each ending in "\n\r". The status line is written
// last, so seeing "done" means every text write has already been issued.
TEST_F(QtWidgets, TextFromAnotherThreadReachesTheWidgetInOrder)
{
    const int main = LoadPanel(0, kPanelResourceFile, CAN_PANEL);
    DisplayPanel(main);
    std::string expected;
    // The expected text ends each line with "\n" only, so all 20000 carriage returns must be
    // dropped by the widget.
    for (int i = 0; i < 20000; ++i)
        expected += "line " + std::to_string(i) + "\n";
    std::jthread writer([main] {
        for (int i = 0; i < 20000; ++i)
            SetCtrlVal(main, CAN_PANEL_Info_Out, "line " + std::to_string(i) + "\n\r");
        SetCtrlVal(main, CAN_PANEL_StatusLine, "done");
    });
    auto* box = widget<QPlainTextEdit>("Info_Out");
    auto* status = widget<QLineEdit>("StatusLine");
    ASSERT_TRUE(box && status);
    // WaitUntil keeps checking the status widget until it reads "done", with 30.0 as its limit.
    EXPECT_EQ(WaitUntil([&] { return status->text() == "done"; }, 30.0), WaitResult::done);
    // One more event pass applies any updates still queued before the box is read.
    ProcessSystemEvents();
    // Carriage returns are not shown; compared by size first to keep a failure short.
    const std::string shown = box->toPlainText().toStdString();
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected);
}

TEST_F(QtWidgets, TheWidgetKeepsTheTextBoxBound)
{
    const int main = LoadPanel(0, kPanelResourceFile, CAN_PANEL);
    SetCtrlAttribute(main, CAN_PANEL_Info_Out, Attr::max_lines, 100);
    for (int i = 0; i < 250; ++i)
        SetCtrlVal(main, CAN_PANEL_Info_Out, "line " + std::to_string(i) + "\n");
    ProcessSystemEvents();
    auto* box = widget<QPlainTextEdit>("Info_Out");
    EXPECT_LE(box->blockCount(), 101);
    EXPECT_TRUE(box->toPlainText().startsWith("line 150\n"));
    EXPECT_TRUE(box->toPlainText().endsWith("line 249\n"));
}

TEST_F(QtWidgets, RingsAndTablesMirrorTheStore)
{
    const int list = LoadPanel(0, kPanelResourceFile, PARAMLIST);
    InsertListItem(list, PARAMLIST_PAR_LIST, -1, "Operating values", 0);
    SetCtrlVal(list, PARAMLIST_PAR_LIST, 0);
    InsertTableRows(list, PARAMLIST_TABLE, -1, 2);
    // Store cells are {column, row} counted from 1, while Qt counts from 0. Cell {2,2} is
    // therefore table->item(1,1).
    SetTableCellAttribute(list, PARAMLIST_TABLE, {2, 2}, CellAttr::cell_type, static_cast<int>(CellType::numeric));
    SetTableCellAttribute(list, PARAMLIST_TABLE, {2, 2}, CellAttr::data_type, static_cast<int>(DataType::float32));
    // A precision of 6 makes 12.5 show as "12.500000".
    SetTableCellAttribute(list, PARAMLIST_TABLE, {2, 2}, CellAttr::precision, 6);
    SetTableCellVal(list, PARAMLIST_TABLE, {2, 2}, 12.5);
    // 0xFF0000 is checked against QColor(0xFF, 0, 0), i.e. red.
    SetTableCellAttribute(list, PARAMLIST_TABLE, {2, 2}, CellAttr::text_color, 0xFF0000);
    ProcessSystemEvents();
    auto* ring = widget<QComboBox>("PAR_LIST");
    auto* table = widget<QTableWidget>("TABLE");
    ASSERT_TRUE(ring && table);
    // One item is inserted, yet two entries are expected in the combo box.
    EXPECT_EQ(ring->count(), 2);
    EXPECT_EQ(ring->currentText(), "Operating values");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 1)->text(), "12.500000");
    EXPECT_EQ(table->item(1, 1)->foreground().color(), QColor(0xFF, 0, 0));
}

// The edits are made on the widgets, and the test then checks that they reach the store and that
// each bound callback fires only for its own event.
TEST_F(QtWidgets, UserEditsReachTheStoreAndTheCallbacks)
{
    const int setup = LoadPanel(0, kPanelResourceFile, SETUP_PAN);
    std::vector<int> commits;
    BindCtrlCallback("TxIdCallback", [&](int, int control, int event, void*, int, int) {
        if (event == kEventCommit)
            commits.push_back(control);
        return 0;
    });
    auto* txId = widget<QLineEdit>("TxID");
    // setText alone commits nothing. Emitting editingFinished stands for the user leaving the
    // field, and "1F" is then read as hex 0x1F.
    txId->setText("1F");
    emit txId->editingFinished();
    unsigned value = 0;
    GetCtrlVal(setup, SETUP_PAN_TxID, &value);
    EXPECT_EQ(value, 0x1Fu);
    // Text that is not hex leaves the store at 0x1F and puts the old text back. It also raises no
    // second commit, so commits holds a single entry.
    txId->setText("not hex");
    emit txId->editingFinished();
    GetCtrlVal(setup, SETUP_PAN_TxID, &value);
    EXPECT_EQ(value, 0x1Fu);
    EXPECT_EQ(txId->text(), "1F");  // a typing error goes back to the value
    EXPECT_EQ(commits, std::vector<int>{SETUP_PAN_TxID});

    const int list = LoadPanel(0, kPanelResourceFile, PARAMLIST);
    InsertTableRows(list, PARAMLIST_TABLE, -1, 1);
    ProcessSystemEvents();
    std::vector<std::pair<int, int>> edits;
    BindCtrlCallback("clbParamListChange", [&](int, int, int event, void*, int row, int column) {
        if (event == kEventValueChanged)
            edits.push_back({row, column});
        return 0;
    });
    // Setting the item text reaches the store without any further signal. Qt item (0,1) is store
    // cell {2,1}, column 2 of row 1, and the callback reports it as row 1, column 2.
    widget<QTableWidget>("TABLE")->item(0, 1)->setText("42");
    UiValue cell;
    GetTableCellVal(list, PARAMLIST_TABLE, {2, 1}, &cell);
    EXPECT_EQ(cell.asText(), "42");
    EXPECT_EQ(edits, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST_F(QtWidgets, EscapeInADialogIsItsCancel)
{
    const int setup = LoadPanel(0, kPanelResourceFile, SETUP_PAN);
    int cancels = 0;
    BindCtrlCallback("SetupCancelCallback", [&](int panel, int, int, void*, int, int) {
        ++cancels;
        // The callback returns whatever RemovePopup returns for the dialog's panel, and the test
        // then checks that the dialog is hidden.
        return RemovePopup(panel);
    });
    InstallPopup(setup);
    ProcessSystemEvents();
    QWidget* dialog = nullptr;
    // The dialog is itself a top-level widget, so it is found by object name here, where widget<T>
    // would miss it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "SETUP_PAN")
            dialog = top;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key synchronously, so the callback count and the visibility can be
    // checked without running the event loop.
    QApplication::sendEvent(dialog, &escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
