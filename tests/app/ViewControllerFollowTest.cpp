/*
 * Drives the controller of a real main window through its host interfaces and checks what the sort
 * menu, the note list, the focus and the counters show afterwards. A test makes its own
 * MainWindowController, takes the widgets through hostOf and calls the host method directly, then
 * reads back labels, checked menu items or stored settings. Results that arrive on a later event
 * loop turn are awaited with waitUntil, the others are compared right after the call.
 * UserDefaultsManagement and Storage::shared() outlive a single window, so the tests put back sort
 * key, counter settings and notes for whatever runs next in the process.
 */
#include "app/MainWindow.h"
#include "app/MainMenuHost.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowRequests.h"
#include "app/MainWindowWidgets.h"
#include "app/Preferences/SettingsHost.h"
#include "app/View/EditTextView.h"
#include "app/View/NoteListHost.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/AttributedString.h"
#include "core/Business/Note.h"
#include "core/Business/SortBy.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

#include <gtest/gtest.h>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;

namespace {

// Collects the object names in menu order. Returning a list lets one comparison catch a second
// checked item as well as a missing one.
QStringList checkedItems(const QMenu &menu) {
    QStringList checked;
    for (const QAction *item : menu.actions()) {
        if (item->isChecked())
            checked.append(item->objectName());
    }
    return checked;
}

// The order matters: the query is built from the field's text, and the table is filled from that
// query. With the few notes used here the list is rebuilt within the call, so callers may count
// rows immediately.
void rebuild(ViewController &controller, const QString &filter) {
    hostOf<MainWindowWidgets>(controller).searchTextField()->setText(filter);
    hostOf<SettingsHost>(controller).buildSearchQuery();
    hostOf<SettingsHost>(controller).updateTable();
}

} // namespace

TEST(ViewControllerFollow, TheSortMenuStoresTheKeyAndTurnsTheOrderRound) {
    // The expected directions below are worked out from this starting pair, so both values are set
    // before the window exists.
    UserDefaultsManagement::setSort(SortBy::modificationDate);
    UserDefaultsManagement::setSortDirection(true);
    {
        // The inner scope destroys this window before the second one is made, so only the stored
        // settings carry over to it.
        MainWindowController window;
        ViewController &controller = *window.viewController();
        QMenu *menu = window.window()->findChild<QMenu *>(QStringLiteral("viewSortBy"));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 4);

        // One choice in the menu and the state expected after it. A step starts from what the
        // previous one stored, so the rows can't be reordered.
        struct Step {
            const char *item;
            SortBy key;
            bool descending;
            const char *checked;
        };
        // Choosing a new key keeps the direction, choosing the current key again flips it. Title
        // after modificationDate stays descending (true), title again gives false, creationDate
        // inherits that false, and its repeat brings back true, which the last two keys keep.
        const Step steps[] = {
            {"SB.title", SortBy::title, true, "SB.title"},
            {"SB.title", SortBy::title, false, "SB.title"},
            {"SB.creationDate", SortBy::creationDate, false, "SB.creationDate"},
            {"SB.creationDate", SortBy::creationDate, true, "SB.creationDate"},
            {"SB.none", SortBy::none, true, "SB.none"},
            {"SB.modificationDate", SortBy::modificationDate, true, "SB.modificationDate"},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.item);
            const auto *item = menu->findChild<QAction *>(QString::fromLatin1(step.item));
            ASSERT_NE(item, nullptr);
            hostOf<MainMenuHost>(controller).sortBy(item);
            EXPECT_EQ(UserDefaultsManagement::sort(), step.key);
            EXPECT_EQ(UserDefaultsManagement::sortDirection(), step.descending);
            EXPECT_EQ(checkedItems(*menu), QStringList{QString::fromLatin1(step.checked)});
        }

        // An identifier naming no key changes nothing.
        QAction unknown;
        // The object name is what identifies a sort item, so a bare action with another name is
        // enough to try an unknown key.
        unknown.setObjectName(QStringLiteral("SB.size"));
        hostOf<MainMenuHost>(controller).sortBy(&unknown);
        EXPECT_EQ(UserDefaultsManagement::sort(), SortBy::modificationDate);
        EXPECT_TRUE(UserDefaultsManagement::sortDirection());
        EXPECT_EQ(checkedItems(*menu), QStringList{QStringLiteral("SB.modificationDate")});
        // Leaves title as the stored key for the second window to find.
        hostOf<MainMenuHost>(controller).sortBy(menu->findChild<QAction *>(QStringLiteral("SB.title")));
    }

    // The next start checks the stored key's item.
    MainWindowController window;
    AppTestSupport::loadSortBySetting(*window.viewController());
    const QMenu *menu = window.window()->findChild<QMenu *>(QStringLiteral("viewSortBy"));
    EXPECT_EQ(checkedItems(*menu), QStringList{QStringLiteral("SB.title")});
    // The direction needs no reset: the last choice of title was a change of key and left it true.
    UserDefaultsManagement::setSort(SortBy::modificationDate);
}

TEST(ViewControllerFollow, FocusResetAndTheNotesCounter) {
    MainWindowController window;
    ViewController &controller = *window.viewController();
    const MainWindowWidgets &widgets = hostOf<MainWindowWidgets>(controller);
    NotesTableView &table = *widgets.noteListView();
    window.window()->show();
    // Qt reports a focus widget only for the active window, so the focus checks below depend on
    // the window being shown and activated.
    QApplication::setActiveWindow(window.window());
    const auto folder = NoteTestSupport::registeredFolder();
    QList<std::shared_ptr<Note>> notes;
    for (int number = 0; number < 7; ++number)
        notes.append(std::make_shared<Note>(appendingPathComponent(folder->url, QStringLiteral("Listed %1.md").arg(number)), folder));
    Storage::shared().add(notes);
    // Gone with the test, so that a run again in this process lists only its own.
    const auto forget = qScopeGuard([&] {
        for (const auto &note : notes)
            Storage::shared().removeBy(note);
    });
    rebuild(controller, QStringLiteral("Listed"));
    ASSERT_EQ(table.countNotes(), 7);

    // The notes counter: the selected rows, or all rows while none is selected.
    struct Case {
        QList<int> selected;
        const char *filter;
        const char *shown;
    };
    const Case cases[] = {
        {{}, "Listed", "N: 7"},
        {{1, 4}, "Listed", "N: 2"},
        {{}, "nothing like it", "N: 0"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.shown);
        // The rebuild comes before the selection because the row numbers refer to the freshly
        // filtered list.
        rebuild(controller, QString::fromLatin1(each.filter));
        table.selectRowIndexes(each.selected, false);
        hostOf<NoteListHost>(controller).updateNotesCounter();
        EXPECT_EQ(widgets.notesCounterLabel()->text(), QString::fromLatin1(each.shown));
    }

    // Without a selection the list takes the focus with its first row.
    rebuild(controller, QStringLiteral("Listed"));
    // Clears the selection left by the cases, otherwise focusTable would not have to pick the
    // first row itself.
    table.deselectNotes();
    hostOf<MainWindowHost>(controller).focusTable();
    EXPECT_EQ(table.getSelectedNotes().value_or(QList<std::shared_ptr<Note>>{}), QList<std::shared_ptr<Note>>{table.getNote(0)});
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &table; }));

    // The reset empties the field and the editor, lists everything and focuses the field,
    // before its completion.
    widgets.mainEditor()->fill(notes.at(0), false, false);
    // Both variables are captured by reference, so the test has to wait for the completion before
    // they go out of scope.
    bool done = false;
    int listedThen = 0;
    hostOf<MainWindowRequests>(controller).cleanSearchAndEditArea(true, [&] {
        done = true;
        listedThen = table.countNotes();
    });
    // No event loop turn has passed yet: field, query, editor and selection must have been emptied
    // within the call itself.
    EXPECT_TRUE(widgets.searchTextField()->text().isEmpty());
    EXPECT_TRUE(widgets.searchTextField()->lastSearchQuery.isEmpty());
    EXPECT_EQ(widgets.mainEditor()->note, nullptr);
    EXPECT_TRUE(table.getSelectedNotes().value_or(QList<std::shared_ptr<Note>>{}).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // A lower bound, since with the filter gone the list may also hold notes other than these
    // seven.
    EXPECT_GE(listedThen, 7);
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == widgets.searchTextField(); }));
    EXPECT_TRUE(waitUntil([&] { return widgets.counterLabel()->text().isEmpty(); }));
}

// Keys that come fast over a long note are counted once they pause: the label keeps the count
// it had meanwhile, then shows what one count of the last text gives.
TEST(ViewControllerFollow, ALongNoteIsCountedWhenTheKeysPause) {
    MainWindowController window;
    ViewController &controller = *window.viewController();
    const MainWindowWidgets &widgets = hostOf<MainWindowWidgets>(controller);
    const auto folder = NoteTestSupport::registeredFolder();
    const auto note = std::make_shared<Note>(appendingPathComponent(folder->url, QStringLiteral("Long.md")), folder);
    // Five characters times 20000 gives the 100000 characters and 20000 words awaited below.
    const QString text = QStringLiteral("word ").repeated(20000);
    note->setContent(AttributedString(text));
    hostOf<MainWindowHost>(controller).updateCounters(note);
    ASSERT_TRUE(waitUntil([&] { return widgets.counterLabel()->text() == QStringLiteral("W: 20000 | C: 100000"); }));

    AppTestSupport::idleFor(400);
    // Each text is the base plus the letters so far, not the previous text plus more. The base
    // ends in a space, so "ab c" adds two words and four characters: 20002 and 100004.
    for (const QString &typed : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("ab c")}) {
        note->setContent(AttributedString(text + typed));
        hostOf<MainWindowHost>(controller).updateCounters(note);
    }
    AppTestSupport::idleFor(100);
    // Holds only while the counting delay is longer than the short wait above.
    EXPECT_NE(widgets.counterLabel()->text(), QStringLiteral("W: 20002 | C: 100004"));
    EXPECT_TRUE(waitUntil([&] { return widgets.counterLabel()->text() == QStringLiteral("W: 20002 | C: 100004"); }));
}

TEST(ViewControllerFollow, TheCounterBarsFollowTheSettings) {
    MainWindowController window;
    ViewController &controller = *window.viewController();
    const MainWindowWidgets &widgets = hostOf<MainWindowWidgets>(controller);
    // The first two fields are the settings, the last two whether each bar is expected to show.
    struct Case {
        bool hide;
        bool horizontal;
        bool notesBar;
        bool editorBar;
    };
    // Hiding wins over orientation. With counters on, the horizontal layout drops just the notes
    // bar and the editor bar stays.
    const Case cases[] = {
        {false, false, true, true},
        {false, true, false, true},
        {true, false, false, false},
        {true, true, false, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(testing::Message() << "hide " << each.hide << ", horizontal " << each.horizontal);
        UserDefaultsManagement::setHideCounters(each.hide);
        UserDefaultsManagement::setHorizontalOrientation(each.horizontal);
        hostOf<SettingsHost>(controller).updateCounterVisibility();
        // isHidden() reads the bar's own flag. The window is never shown here, so isVisible()
        // would be false in every case.
        EXPECT_EQ(!widgets.notesCounterBar()->isHidden(), each.notesBar);
        // A hidden bar must also give up its height, hence a maximum of 0 instead of 45.
        EXPECT_EQ(widgets.notesCounterBar()->maximumHeight(), each.notesBar ? 45 : 0);
        EXPECT_EQ(!widgets.editorCounterBar()->isHidden(), each.editorBar);
        EXPECT_EQ(widgets.editorCounterBar()->maximumHeight(), each.editorBar ? 45 : 0);
    }
    UserDefaultsManagement::setHideCounters(false);
    UserDefaultsManagement::setHorizontalOrientation(false);

    // Nothing selected in the sidebar: no type.
    widgets.sidebarView()->clearSelection();
    EXPECT_FALSE(AppTestSupport::sidebarType(controller));
    EXPECT_EQ(AppTestSupport::sidebarItem(controller), nullptr);
}
