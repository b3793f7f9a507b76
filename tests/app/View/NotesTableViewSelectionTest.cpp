/*
 * Drives a running main window with clicks, keys and direct calls, and checks how a selection in
 * the note list reaches the editor, the focus, the sidebar and the navigation history. One window
 * and one bus session serve the whole suite, so state left by one test would reach the next. SetUp
 * therefore puts flags and settings back, chooses "Work" again and clears the selection, while
 * TearDown closes sheets left open. The static helpers fetch list and editor through the shared
 * controller at every call. Deferred selections are awaited with waitUntil; where nothing may
 * happen, the test idles for a fixed time first.
 */
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/app/View/RunSessionBus.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using AppTestSupport::idleFor;
using AppTestSupport::waitUntil;
using NoteList = QList<std::shared_ptr<Note>>;

namespace {

// The window over the library with "Work" chosen in the sidebar: Budget, Roadmap and Someday,
// the last two from its subfolders. The file manager is a stand-in on a private session bus,
// which the app uses from its first call on.
class NoteListSelection : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_session = &RunSessionBus::fileManager();
        ASSERT_TRUE(s_session->isRunning()) << "no private bus with the file manager stand-in";
        UserDefaultsManagement::setShowWelcome(false);
        SelectionLibrary::write();
        // release() hands the controller over to a plain static pointer, so TearDownTestSuite has
        // to delete it.
        s_window = SelectionLibrary::start().release();
    }

    static void TearDownTestSuite() {
        delete s_window;
    }

    void SetUp() override {
        // These values belong to the process, not to the window, and tests below change them.
        // Setting them here makes the order of the tests irrelevant.
        UserDefaultsManagement::setFocusInEditorOnNoteSelect(false);
        UserDefaultsManagement::setInlineTags(true);
        UserDataService::instance().setSearchTrigger(false);
        UserDataService::instance().setIsNotesTableEscape(false);
        QWidget *window = s_window->window();
        window->activateWindow();
        // Activation is asynchronous, and the tests compare QApplication::focusWidget(), which is
        // meaningful only once the window is active.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
        chooseFolder("Work");
        list().deselectNotes();
        // The tests address rows 0 to 2 by number; a list of another length would make them fail
        // in confusing ways, so SetUp stops here.
        ASSERT_EQ(list().countNotes(), 3);
        list().setFocus();
    }

    // A sheet a click opened, such as the password prompt of a locked folder, goes with its test,
    // also one on its way.
    void TearDown() override {
        // Queued events run first. A sheet that one of them opens would otherwise appear after the
        // search below and stay over the next test's window.
        EXPECT_TRUE(AppTestSupport::nextTurnsRan());
        const auto openSheets = [] {
            QList<QDialog *> open;
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *sheet = qobject_cast<QDialog *>(window); sheet && sheet->isVisible())
                    open.append(sheet);
            return open;
        };
        // openSheets() returns its own list, so closing a sheet does not disturb the loop.
        for (QDialog *sheet : openSheets())
            sheet->reject();
        EXPECT_TRUE(waitUntil([&] { return openSheets().isEmpty(); }));
    }

    static void chooseFolder(const char *label) {
        SidebarOutlineView &outline = *AppTestSupport::hostOf<SearchHost>(controller()).sidebarView();
        // The row is looked up by its label, so the tests do not depend on where the folder stands
        // in the sidebar.
        outline.selectRowIndexes({SelectionLibrary::row(outline.sidebarModel(), QString::fromUtf8(label))}, false);
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static NotesTableView &list() { return *AppTestSupport::hostOf<SearchHost>(controller()).noteListView(); }
    static EditTextView &editor() { return *AppTestSupport::hostOf<SearchHost>(controller()).mainEditor(); }

    // visualRect() is in viewport coordinates, which is why click() sends its events to the
    // viewport and not to the list itself.
    static QPoint pointOf(int row) { return list().visualRect(list().model()->index(row, 0)).center(); }

    static void click(int row, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(list().viewport(), button, modifiers, pointOf(row));
    }

    static QList<int> selectedRows() { return SelectionLibrary::selectedRows(list()); }

    static MainWindowController *s_window;
    static SessionFileManager *s_session;
};

MainWindowController *NoteListSelection::s_window = nullptr;
SessionFileManager *NoteListSelection::s_session = nullptr;

} // namespace

TEST_F(NoteListSelection, OneSelectedNoteIsShownSeveralOrNoneEmptyTheEditor) {
    const auto first = list().getNote(0);
    const auto second = list().getNote(1);
    // The two notes get opposite preview states, so a change in the editor shows that it takes the
    // state from the note it opens.
    first->setPreviewState(true);
    second->setPreviewState(false);

    click(0);
    EXPECT_EQ(editor().note, first);
    EXPECT_TRUE(editor().isPreviewEnabled());
    // The page stands in for the text.
    EXPECT_TRUE(editor().toPlainText().isEmpty());

    // A change closes the find bar.
    editor().performTextFinderAction(1);
    ASSERT_TRUE(editor().isFindBarVisible());
    click(1);
    EXPECT_EQ(editor().note, second);
    EXPECT_FALSE(editor().isPreviewEnabled());
    EXPECT_EQ(editor().toPlainText(), second->contentString());
    EXPECT_FALSE(editor().isFindBarVisible());

    // Row 1 is selected, so the shift-click on row 0 extends the selection to both. With two notes
    // selected the editor holds none, and a plain click on row 1 brings its note back.
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1}));
    EXPECT_EQ(editor().note, nullptr);
    click(1);
    EXPECT_EQ(editor().note, second);

    // The editor is emptied with inline tags switched off as well; SetUp switches them on again.
    UserDefaultsManagement::setInlineTags(false);
    list().deselectNotes();
    EXPECT_EQ(editor().note, nullptr);
    EXPECT_EQ(editor().toPlainText(), QString());
    // The state sits on a note of the shared library and would outlast this test.
    first->setPreviewState(false);
}

TEST_F(NoteListSelection, TheFocusGoesToTheEditorUnlessTheSearchFieldDrivesTheList) {
    UserDefaultsManagement::setFocusInEditorOnNoteSelect(true);
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setFocus();
    // While this flag is set, the selection still opens the note but the focus stays in the search
    // field. Once it is cleared, selecting another row moves the focus, as the setting above asks.
    UserDataService::instance().setSearchTrigger(true);
    list().selectRowIndexes({0}, false);
    EXPECT_EQ(editor().note, list().getNote(0));
    EXPECT_EQ(QApplication::focusWidget(), AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField());

    UserDataService::instance().setSearchTrigger(false);
    list().selectRowIndexes({1}, false);
    EXPECT_EQ(QApplication::focusWidget(), &editor());
}

TEST_F(NoteListSelection, EscapeFromTheListLetsGoOfTheSidebarToo) {
    list().selectRowIndexes({0}, false);
    // Without an open note here, the check for an empty editor at the end would prove nothing.
    ASSERT_NE(editor().note, nullptr);
    // The flag works once: deselectNotes() then also drops the sidebar's selection and the stored
    // project URL, and clears the flag. With the flag off, as in SetUp, the same call leaves the
    // folder chosen.
    UserDataService::instance().setIsNotesTableEscape(true);
    list().deselectNotes();
    EXPECT_TRUE(AppTestSupport::hostOf<SearchHost>(controller()).sidebarView()->selectedRowsInOrder().isEmpty());
    EXPECT_EQ(UserDefaultsManagement::lastProjectURL(), std::nullopt);
    EXPECT_EQ(editor().note, nullptr);
    EXPECT_FALSE(UserDataService::instance().isNotesTableEscape());
}

TEST_F(NoteListSelection, NextPreviousAndCurrentStopAtTheEndsAndRecordWhatTheyOpen) {
    const struct {
        const char *name;
        QList<int> before;
        // A member pointer lets one loop run the three different moves.
        void (NotesTableView::*move)();
        QList<int> after;
        // The row whose note is recorded; -1 for none.
        int records;
    } cases[] = {
        {"next with nothing selected", {}, &NotesTableView::selectNext, {0}, 0},
        {"next", {0}, &NotesTableView::selectNext, {1}, 1},
        {"next on the last row", {2}, &NotesTableView::selectNext, {2}, -1},
        {"next from a multiple selection, alone", {0, 1}, &NotesTableView::selectNext, {2}, 2},
        {"previous with nothing selected", {}, &NotesTableView::selectPrev, {}, -1},
        {"previous on the first row", {0}, &NotesTableView::selectPrev, {0}, -1},
        {"previous", {2}, &NotesTableView::selectPrev, {1}, 1},
        {"current with nothing selected", {}, &NotesTableView::selectCurrent, {0}, 0},
        {"current keeps the selection", {1, 2}, &NotesTableView::selectCurrent, {1, 2}, 1},
    };
    // Next starts from the last selected row, so {0, 1} leads to 2, and it stays on row 2 at the
    // end. Current records one note even for several rows: for {1, 2} it is that of row 1.
    for (const auto &c : cases) {
        list().selectRowIndexes(c.before, false);
        // Emptied after the selection, so that what the move itself records is all that gets
        // compared.
        list().navigationHistory = {};
        // Switched on before each move, so finding it off afterwards is the move's doing, also
        // where the selection did not change.
        UserDataService::instance().setSearchTrigger(true);
        (list().*c.move)();
        EXPECT_EQ(selectedRows(), c.after) << c.name;
        EXPECT_FALSE(UserDataService::instance().searchTrigger()) << c.name;
        const QList<QUrl> recorded = c.records < 0 ? QList<QUrl>{} : QList<QUrl>{list().getNote(c.records)->url()};
        EXPECT_EQ(list().navigationHistory.history, recorded) << c.name;
    }

    // The rows are kept aside because the list is emptied to show that the moves record nothing
    // without notes; the shared window gets them back at the end.
    const NoteList rows = list().getNoteList();
    list().setNoteList({});
    list().navigationHistory = {};
    list().selectCurrent();
    list().selectNext();
    EXPECT_TRUE(list().navigationHistory.history.isEmpty());
    list().setNoteList(rows);
}

TEST_F(NoteListSelection, ClicksRecordTheOpenedNotesOnce) {
    list().navigationHistory = {};
    click(0);
    click(2);
    // The position is set back to the first entry by hand. Row 2 is clicked again while its note
    // is already the last entry: no duplicate is added, and the position moves on to 1.
    list().navigationHistory.historyPosition = 0;
    click(2);
    EXPECT_EQ(list().navigationHistory.history, (QList<QUrl>{list().getNote(0)->url(), list().getNote(2)->url()}));
    EXPECT_EQ(list().navigationHistory.historyPosition, 1);
    // Moving by key records as well: Up from row 2 opens and records row 1.
    QTest::keyClick(list().viewport(), Qt::Key_Up);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    EXPECT_EQ(list().navigationHistory.history.last(), list().getNote(1)->url());
}

TEST_F(NoteListSelection, DeferredSelectionsActOnlyWhileTheRowHoldsTheirNote) {
    const NoteList rows = list().getNoteList();
    QElapsedTimer sinceSelect;
    // Started before the selection, so the reading covers the whole time the deferred selection
    // has had. The check for an empty selection counts only under 100 ms.
    sinceSelect.start();
    list().select(rows.at(2));
    idleFor(30);
    // Deferred: nothing is selected before the delay, unless a busy machine let it pass.
    if (sinceSelect.elapsed() < 100) {
        EXPECT_TRUE(selectedRows().isEmpty());
    }
    EXPECT_TRUE(waitUntil([] { return selectedRows() == QList<int>{2}; }));

    list().deselectNotes();
    list().selectRow(1);
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_TRUE(waitUntil([] { return selectedRows() == QList<int>{1}; }));

    // The list changed in between: the rows hold other notes now.
    list().deselectNotes();
    list().select(rows.at(2));
    list().selectRow(1);
    // Both selections are still pending when the order changes. Row 2 now holds the former note 1
    // and row 1 the former note 0, so neither row has the note it was asked for.
    list().setNoteList({rows.at(2), rows.at(0), rows.at(1)});
    idleFor(150);
    EXPECT_TRUE(selectedRows().isEmpty());
    list().setNoteList({rows.at(0), rows.at(1)});
    list().select(rows.at(1));
    // Here the row itself goes: the note was in row 1, and one row is left when the delay has
    // passed.
    list().setNoteList({rows.at(0)});
    idleFor(150);
    EXPECT_TRUE(selectedRows().isEmpty());
    list().setNoteList(rows);

    // A note that is not listed selects nothing, nor its folder yet.
    list().setSelected(SelectionLibrary::note("/Ideas/Garden.md"));
    list().selectRowAndSidebarItem(SelectionLibrary::note("/Ideas/Garden.md"));
    idleFor(50);
    EXPECT_TRUE(selectedRows().isEmpty());
    list().selectRowAndSidebarItem(rows.at(0));
    EXPECT_TRUE(waitUntil([] { return selectedRows() == QList<int>{0}; }));
}

TEST_F(NoteListSelection, TabGoesToTheEditorOrThePreviewAndControlTabNowhere) {
    list().selectRowIndexes({0}, false);
    list().setFocus();
    // With the Meta modifier, Tab must not move the focus at all; the plain Tab after it does.
    QTest::keyClick(&list(), Qt::Key_Tab, Qt::MetaModifier);
    EXPECT_EQ(QApplication::focusWidget(), &list());
    QTest::keyClick(&list(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &editor());

    QWidget preview(editor().window());
    // A plain QWidget accepts no focus by default, so without this policy the preview could never
    // receive it.
    preview.setFocusPolicy(Qt::StrongFocus);
    preview.show();
    editor().markdownView = &preview;
    editor().changePreviewState(true);
    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_Tab);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &preview; }));
    // The editor is shared with the other tests, so the preview is switched off again.
    editor().changePreviewState(false);
}

TEST_F(NoteListSelection, MetaNAndMetaPMoveThroughTheList) {
    list().selectRowIndexes({0}, false);
    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_N, Qt::MetaModifier);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    // From row 1, N goes to 2 and P back to 1, so the pair ends where it began; the last P then
    // reaches row 0.
    QTest::keyClick(&list(), Qt::Key_N, Qt::MetaModifier);
    QTest::keyClick(&list(), Qt::Key_P, Qt::MetaModifier);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    QTest::keyClick(&list(), Qt::Key_P, Qt::MetaModifier);
    EXPECT_EQ(selectedRows(), QList<int>{0});
}

TEST_F(NoteListSelection, AltClickShowsTheFileAndKeepsTheSelection) {
    list().selectRowIndexes({0}, false);
    const qsizetype before = s_session->fileManager().shown().size();
    click(1, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return s_session->fileManager().shown().size() == before + 1; }));
    EXPECT_EQ(s_session->fileManager().shown().last(), QStringList{list().getNote(1)->url().toString(QUrl::FullyEncoded)});
    EXPECT_EQ(selectedRows(), QList<int>{0});
}

TEST_F(NoteListSelection, AClickWhileTheSelectedFolderIsLockedSelectsNothing) {
    chooseFolder("Vault");
    const NoteList rows = {SelectionLibrary::note("/Ideas/Garden.md"), SelectionLibrary::note("/Ideas/Seeds.md")};
    // The notes are put into the list directly, so there is a row to click while "Vault" is the
    // selected folder.
    list().setNoteList(rows);
    click(0);
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(editor().note, nullptr);
}

TEST_F(NoteListSelection, ARightClickSelectsAnUnselectedRowAloneAndKeepsAMultipleSelection) {
    list().selectRowIndexes({0, 1}, false);
    list().navigationHistory = {};
    // Row 1 belongs to the selection, so both rows stay selected, yet its note is recorded. Row 2
    // lies outside, so the next right click selects it alone.
    click(1, {}, Qt::RightButton);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1}));
    click(2, {}, Qt::RightButton);
    EXPECT_EQ(selectedRows(), QList<int>{2});
    EXPECT_EQ(list().navigationHistory.history, (QList<QUrl>{list().getNote(1)->url(), list().getNote(2)->url()}));
    EXPECT_EQ(QApplication::focusWidget(), &list());
}

TEST_F(NoteListSelection, Screenshot) {
    list().selectRowIndexes({0, 2}, false);
    ASSERT_TRUE(waitUntil([] { return selectedRows() == QList<int>{0, 2}; }));
    // Saving an image does not create directories, so the path is made first; mkpath() also
    // succeeds if it exists.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(s_window->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/selection.png")));
}
