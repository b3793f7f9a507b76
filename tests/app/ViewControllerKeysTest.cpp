// The main window's window-wide keys over real widgets: focus moves between sidebar, list and
// editor, the Esc cascade, type-to-search and the sidebar's row keys, typed through the window as
// the window system delivers them.
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/support/FileManagerStandIn.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using AppTestSupport::waitUntil;

namespace {

class WindowKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_fileManager = std::make_unique<FileManagerStandIn>(AppTestSupport::sessionBus().address());
        UserDefaultsManagement::setShowWelcome(false);
        SelectionLibrary::write();
        s_window = SelectionLibrary::start().release();
    }

    static void TearDownTestSuite() {
        delete s_window;
        s_fileManager.reset();
    }

    void SetUp() override {
        UserDefaultsManagement::setFocusInEditorOnNoteSelect(false);
        UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown(true);
        QWidget *window = s_window->window();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
        AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->clear();
        chooseFolder("Work");
        ASSERT_TRUE(waitUntil([&] { return list().countNotes() == 3; }));
        list().deselectNotes();
        list().setFocus();
    }

    static void chooseFolder(const char *label) {
        SidebarOutlineView &outline = *AppTestSupport::hostOf<SearchHost>(controller()).sidebarView();
        outline.selectRowIndexes({SelectionLibrary::row(outline.sidebarModel(), QString::fromUtf8(label))}, false);
        ASSERT_TRUE(AppTestSupport::listRebuilt(controller()));
    }

    // Through the window, so the key reaches whatever has the focus now, as typed keys do.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(s_window->window()->windowHandle(), key, modifiers);
        ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    }

    static void selectNote(int row) {
        list().selectRowIndexes({row}, false);
        ASSERT_TRUE(waitUntil([row] { return SelectionLibrary::selectedRows(list()) == QList<int>{row}; }));
        ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    }

    static QWidget *focus() { return QApplication::focusWidget(); }
    static ViewController &controller() { return *s_window->viewController(); }
    static NotesTableView &list() { return *AppTestSupport::hostOf<SearchHost>(controller()).noteListView(); }
    static SidebarOutlineView &sidebar() { return *AppTestSupport::hostOf<SearchHost>(controller()).sidebarView(); }
    static EditTextView &editor() { return *AppTestSupport::hostOf<SearchHost>(controller()).mainEditor(); }

    static MainWindowController *s_window;
    // Nothing revealed starts a real file manager.
    static inline std::unique_ptr<FileManagerStandIn> s_fileManager;
};

MainWindowController *WindowKeys::s_window = nullptr;

} // namespace

TEST_F(WindowKeys, FocusMovesBetweenThePanes) {
    selectNote(0);
    const auto note = list().getNote(0);
    ASSERT_EQ(editor().note, note);

    // Return in the list goes into the editor; Ctrl+Return back to the list, then to the sidebar.
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), &editor());
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(focus(), &list());
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(focus(), &sidebar());
    EXPECT_EQ(sidebar().selectedRowsInOrder().size(), 1);

    // Return in the sidebar gives the list its current note and the focus.
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), &list());
    EXPECT_EQ(list().getSelectedNote(), note);

    // Right into the editor, Left out to the sidebar.
    press(Qt::Key_Right);
    EXPECT_EQ(focus(), &editor());
    list().setFocus();
    press(Qt::Key_Left);
    EXPECT_EQ(focus(), &sidebar());

    // Control+Tab (Meta here) brings the focus from the editor to the list, and keeps it there.
    editor().setFocus();
    press(Qt::Key_Tab, Qt::MetaModifier);
    EXPECT_EQ(focus(), &list());
}

TEST_F(WindowKeys, EscapeCollapsesThenDeselectsThenResets) {
    selectNote(1);
    editor().setFocus();
    editor().setSelectedRange(TextRange(2, 4));

    press(Qt::Key_Escape);
    EXPECT_EQ(focus(), &editor());
    EXPECT_EQ(editor().selectedRange().location, 6);
    EXPECT_EQ(editor().selectedRange().length, 0);

    // The notes let go, and with them the sidebar its rows.
    press(Qt::Key_Escape);
    EXPECT_FALSE(list().selectionModel()->hasSelection());
    EXPECT_EQ(focus(), AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField());
    EXPECT_EQ(editor().note, nullptr);

    // Nothing selected now: the search empties and the search field keeps the focus.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setText(QStringLiteral("bud"));
    press(Qt::Key_Escape);
    EXPECT_TRUE(sidebar().selectedRowsInOrder().isEmpty());
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->text().isEmpty());
    EXPECT_EQ(focus(), AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField());
    EXPECT_FALSE(UserDefaultsManagement::lastSelectedURL().has_value());
}

TEST_F(WindowKeys, EscapeWithTheSettingOffReachesTheView) {
    UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown(false);
    selectNote(0);
    editor().setFocus();
    editor().setSelectedRange(TextRange(1, 3));
    press(Qt::Key_Escape);
    EXPECT_EQ(focus(), &editor());
    EXPECT_TRUE(list().selectionModel()->hasSelection());
}

TEST_F(WindowKeys, EscapeClosesTheOpenSheetFirst) {
    QDialog sheet(s_window->window());
    AppTestSupport::hostOf<EditorViewController>(controller()).setAlert(&sheet);
    sheet.open();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == &sheet; }));
    selectNote(0);
    // The sheet has the keys while it is open.
    QTest::keyClick(sheet.windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).currentAlert(), nullptr);
    // The list kept its note: the reset did not run.
    EXPECT_TRUE(list().selectionModel()->hasSelection());
}

TEST_F(WindowKeys, LettersAndDigitsTypedInTheListGoToTheSearchField) {
    const struct {
        Qt::Key key;
        bool toSearch;
    } cases[] = {{Qt::Key_B, true}, {Qt::Key_7, true}, {Qt::Key_Comma, false}, {Qt::Key_F5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->clear();
        list().setFocus();
        press(c.key);
        EXPECT_EQ(focus() == AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField(), c.toSearch);
    }
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->clear();
    list().setFocus();
    QTest::sendKeyEvent(QTest::Click, s_window->window()->windowHandle(), Qt::Key_Eacute, QStringLiteral("é"), {});
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    EXPECT_EQ(focus(), AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField());
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->text(), QStringLiteral("é"));
}

TEST_F(WindowKeys, ControlDigitSelectsTheSidebarRowAndConsumedKeysFireNoShortcut) {
    // The digit less one: Control+3 selects the third row.
    list().setFocus();
    press(Qt::Key_3, Qt::MetaModifier);
    ASSERT_EQ(sidebar().selectedRowsInOrder().size(), 1);
    EXPECT_EQ(sidebar().selectedRowsInOrder().first(), sidebar().rowAt(2));
    const QModelIndex before = sidebar().selectedRowsInOrder().first();
    press(Qt::Key_3, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(sidebar().selectedRowsInOrder().first(), before);

    // Tab in the list is consumed before any shortcut sees it.
    QAction tab(s_window->window());
    tab.setShortcut(QKeySequence(Qt::Key_Tab));
    tab.setShortcutContext(Qt::ApplicationShortcut);
    s_window->window()->addAction(&tab);
    QSignalSpy fired(&tab, &QAction::triggered);
    list().setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(fired.count(), 0);
    s_window->window()->removeAction(&tab);
}

TEST_F(WindowKeys, CommandFPutsOnlyTheTypedLettersInTheFindString) {
    selectNote(0);
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setText(QStringLiteral("Budget"));
    // The last three letters are the inline completion.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setSelection(3, 3);
    UserDataService::instance().setFindString(QString());
    list().setFocus();
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(UserDataService::instance().findString(), QStringLiteral("Bud"));

    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->clear();
    UserDataService::instance().setFindString(QStringLiteral("kept"));
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(UserDataService::instance().findString(), QStringLiteral("kept"));
}

TEST_F(WindowKeys, AltArrowsGoBackAndForwardFromTheListTheEditorAndTheSidebar) {
    // Three notes opened in turn with the mouse.
    const auto click = [](int row) {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualRect(list().model()->index(row, 0)).center());
        ASSERT_TRUE(waitUntil([&] { return editor().note == list().getNote(row); }));
    };
    for (int row = 0; row < 3; ++row)
        click(row);
    const auto second = list().getNote(1);
    const auto third = list().getNote(2);
    ASSERT_EQ(editor().note, third);

    const struct {
        const char *from;
        QWidget *view;
    } places[] = {{"the note list", &list()}, {"the editor", &editor()}, {"the sidebar", &sidebar()}};
    for (const auto &place : places) {
        SCOPED_TRACE(place.from);
        place.view->setFocus();
        press(Qt::Key_Left, Qt::AltModifier);
        EXPECT_TRUE(waitUntil([&] { return list().getSelectedNote() == second && editor().note == second; }, 2000));
        EXPECT_NE(focus(), &sidebar()) << "Back is no move into the sidebar";

        place.view->setFocus();
        press(Qt::Key_Right, Qt::AltModifier);
        EXPECT_TRUE(waitUntil([&] { return list().getSelectedNote() == third && editor().note == third; }, 2000));
        EXPECT_NE(focus(), &editor()) << "Forward is no move into the editor";
    }
    // The arrows alone still move the focus between the panes.
    list().setFocus();
    press(Qt::Key_Left);
    EXPECT_EQ(focus(), &sidebar());
}
