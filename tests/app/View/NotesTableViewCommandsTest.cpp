/*
 * Drives the note list's commands in a live main window: validation, drag data, deletion with undo
 * and redo, restoring from the trash and the context menu. The tests share one window, one Storage
 * and one library folder on disk, so SetUp chooses Work again before each of them, and files or
 * moves that would disturb other tests are reversed. Notes usually come from made and are picked
 * with selectOnly. Storage and the rows can lag behind the disk, so checks on them poll through
 * waitUntil, while files are checked directly after a deletion or an undo.
 */
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/View/EditTextView.h"
#include "app/View/NoteListModel.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/NotePasteboard.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;

namespace {

class ListCommands : public MainWindowSuite {
protected:
    // A fatal failure in here makes gtest skip the test body, so the bodies can count on an active
    // window.
    void SetUp() override {
        // A menu or a note's window a test showed may have kept the activation.
        QApplication::setActiveWindow(s_window->window());
        ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() == s_window->window(); }));
        // An earlier test may have left another folder chosen, as
        // ContextMenuMoveFollowsTheFileMenu does with Ideas.
        choose({"Work"});
    }

    static NotesTableView &list() { return *widgets().noteListView(); }
    static void choose(const QStringList &labels) { SelectionLibrary::choose(*widgets().sidebarView(), labels); }

    // Each name with a number of its own: a name taken by an earlier run would get a number
    // that the note's text does not show.
    static QList<std::shared_ptr<Note>> made(const QStringList &names) {
        // Static, so the count runs on across the tests of one process: if one call with three
        // names uses 1 to 3, the next call starts at 4.
        static int madeNotes = 0;
        QList<std::shared_ptr<Note>> notes;
        for (const QString &given : names) {
            const QString name = given + u' ' + QString::number(++madeNotes);
            const auto note = hostOf<EditorViewController>(controller()).createNote(name, QStringLiteral("Body of ") + name);
            // gtest's fatal checks need a function returning void, so a failed creation is only
            // reported and the null note still ends up in the list.
            EXPECT_NE(note, nullptr);
            EXPECT_TRUE(waitUntil([&] { return list().getIndex(note).has_value(); }));
            notes.append(note);
        }
        // The last one is written and selected, as a new note is once its list is built.
        EXPECT_TRUE(waitUntil([&] {
            // The null test covers a creation that failed above. The test for emptiness has to
            // come before last(), which needs at least one element, because all_of is true for an
            // empty list.
            return std::all_of(notes.cbegin(), notes.cend(), [](const auto &note) { return note && onDisk(note->url()); })
                && !notes.isEmpty() && list().getSelectedNote() == notes.last();
        }));
        return notes;
    }

    // Clears the selection, then adds the rows one by one; the plain Select flag leaves rows
    // already selected as they are. Each note must be listed, since its index is used without a
    // check.
    static void selectOnly(const QList<std::shared_ptr<Note>> &notes) {
        list().deselectNotes();
        for (const auto &note : notes)
            list().selectionModel()->select(list().model()->index(*list().getIndex(note), 0),
                                            QItemSelectionModel::Select);
    }

    // Asks the file system and not Storage, so it tells what a command did to the file even before
    // Storage has caught up.
    static bool onDisk(const QUrl &url) { return QFile::exists(url.toLocalFile()); }

};

TEST_F(ListCommands, ValidationFollowsRowsAndSelection) {
    list().deselectNotes();
    for (const char *action : {"copy", "delete", "forceDeleteNote"})
        EXPECT_FALSE(list().validateCommand(QString::fromLatin1(action))) << action;
    EXPECT_TRUE(list().validateCommand(QStringLiteral("selectAll")));
    // The answer for selectAll depends on the mode here: with the same empty selection it is
    // allowed before this line and refused after it.
    list().setSelectionMode(QAbstractItemView::SingleSelection);
    EXPECT_FALSE(list().validateCommand(QStringLiteral("selectAll")));
    // The list outlives the test, and selecting several rows, as later tests do, needs this mode.
    list().setSelectionMode(QAbstractItemView::ExtendedSelection);

    list().selectionModel()->select(list().model()->index(0, 0), QItemSelectionModel::Select);
    for (const char *action : {"copy", "delete", "forceDeleteNote"})
        EXPECT_TRUE(list().validateCommand(QString::fromLatin1(action))) << action;
}

TEST_F(ListCommands, DraggedRowsCarryFilesAndNotePayloadInRowOrder) {
    ASSERT_GE(list().countNotes(), 2);
    const QAbstractItemModel &model = *list().model();
    // Handed in reverse, written in row order.
    const std::unique_ptr<QMimeData> data(model.mimeData({model.index(1, 0), model.index(0, 0)}));
    ASSERT_NE(data, nullptr);
    const auto first = list().getNote(0);
    const auto second = list().getNote(1);
    // Two lists travel side by side: urls() names the files that hold the text, the pasteboard
    // payload names the notes themselves. They differ for a bundle, where the first gives text.md
    // and the second the bundle's folder.
    EXPECT_EQ(data->urls(), (QList<QUrl>{*first->getContentFileURL(), *second->getContentFileURL()}));
    EXPECT_EQ(NotePasteboard::read(*data), (QList<QUrl>{first->url(), second->url()}));
}

TEST_F(ListCommands, TextBundleDragsItsTextFileAndTheBundle) {
    const QString bundle = SelectionLibrary::root() + QStringLiteral("/Work/Bundled.textbundle");
    NoteTestSupport::writeFile(bundle + QStringLiteral("/text.md"), "# Bundled\n");
    NoteTestSupport::writeFile(bundle + QStringLiteral("/info.json"), "{}");
    // The bundle leaves the folder with its test: the other tests' rows are the folder's notes.
    const auto bundleGoes = qScopeGuard([&] {
        // Runs also when an ASSERT below leaves the test early. The wait keeps the next test from
        // starting while Storage still knows the bundle.
        QDir(bundle).removeRecursively();
        EXPECT_TRUE(waitUntil([&] { return !Storage::shared().getBy(QUrl::fromLocalFile(bundle)); }));
    });
    std::shared_ptr<Note> note;
    // The bundle was written straight to disk, so Storage and the list have to find it by
    // themselves. Each poll sets note afresh, and the value of the last one is used below.
    ASSERT_TRUE(waitUntil([&] {
        note = Storage::shared().getBy(QUrl::fromLocalFile(bundle));
        return note && list().getIndex(note).has_value();
    }));
    const QAbstractItemModel &model = *list().model();
    const std::unique_ptr<QMimeData> data(model.mimeData({model.index(*list().getIndex(note), 0)}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(bundle + QStringLiteral("/text.md"))});
    EXPECT_EQ(NotePasteboard::read(*data), QList<QUrl>{QUrl::fromLocalFile(bundle)});
}

TEST_F(ListCommands, DeleteUndoRedoMovesTheFiles) {
    const auto notes = made({QStringLiteral("Cmd one"), QStringLiteral("Cmd two"), QStringLiteral("Cmd three")});
    QList<QUrl> former;
    QList<QByteArray> texts;
    // Places and texts are copied before the deletion, because the later checks need the old ones
    // whatever URL the notes have by then.
    for (const auto &note : notes) {
        former.append(note->url());
        texts.append(NoteTestSupport::readAll(note->url().toLocalFile()));
    }
    QUndoStack &undo = s_window->notesListUndoManager;
    // Starting from an empty stack, the count of 1 checked below can only come from this deletion:
    // three notes, one undo step.
    undo.clear();

    selectOnly(notes);
    list().deleteNotes();
    for (const QUrl &url : former)
        EXPECT_FALSE(onDisk(url)) << url.toLocalFile().toStdString();
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete"));

    // The first round undoes the deletion itself, the second undoes a redo, and the undo after the
    // loop follows one more redo.
    for (int round = 0; round < 2; ++round) {
        undo.undo();
        for (const QUrl &url : former) {
            EXPECT_TRUE(onDisk(url)) << round;
            // The files are back at once, but Storage may need longer; waiting here lets redo
            // start with the notes registered again.
            EXPECT_TRUE(waitUntil([&] { return Storage::shared().getBy(url) != nullptr; }));
        }
        EXPECT_EQ(undo.redoText(), QStringLiteral("Delete"));
        undo.redo();
        for (const QUrl &url : former)
            EXPECT_FALSE(onDisk(url)) << round;
    }
    undo.undo();
    // Each file is back with its own text.
    for (int at = 0; at < former.size(); ++at)
        EXPECT_EQ(NoteTestSupport::readAll(former[at].toLocalFile()), texts[at]) << at;
    // The stack belongs to the shared window, so commands left on it would reach the next test.
    undo.clear();
}

// The rows that do not show their own note: title and preview not found in that note's file.
QStringList rowsNotShowingTheirOwnNotes(const NotesTableView &list) {
    QStringList wrong;
    const QAbstractItemModel &rows = *list.model();
    for (int at = 0; at < rows.rowCount(); ++at) {
        const auto note = list.getNote(at);
        if (!note) {
            wrong.append(QStringLiteral("row %1 has no note").arg(at));
            continue;
        }
        // Simplifying both sides turns line breaks into single spaces, so "# Row\n\nBody" becomes
        // "# Row Body", which contains the title "Row" and the preview "Body".
        const QString text =
            QString::fromUtf8(NoteTestSupport::readAll(note->getContentFileURL()->toLocalFile())).simplified();
        const QString title = rows.index(at, 0).data().toString().simplified();
        const QString preview = rows.index(at, 0).data(NoteListModel::PreviewRole).toString().simplified();
        // An empty title or preview is contained in every text, so a row showing nothing there
        // passes.
        if (!text.contains(title) || !text.contains(preview))
            wrong.append(QStringLiteral("row %1 of %2 shows \"%3\" / \"%4\" over \"%5\"")
                             .arg(at).arg(note->url().fileName(), title, preview, text));
    }
    return wrong;
}

bool lists(const NotesTableView &list, const QUrl &url) {
    // Compares URLs and not pointers, so a note that comes back as a new object still counts as
    // listed.
    const auto notes = list.getNoteList();
    return std::any_of(notes.cbegin(), notes.cend(), [&](const auto &note) { return note->url() == url; });
}

// Waits until the list holds the note's file or not, as asked, with every row showing its own note.
void expectRowsShowTheirOwnNotes(const NotesTableView &list, const QUrl &url, bool listed, const char *step) {
    // Both conditions must hold in the same poll, as the right notes can be listed while a row
    // still shows old data. The message is built only on failure, from the state of the list after
    // the wait.
    EXPECT_TRUE(waitUntil([&] { return lists(list, url) == listed && rowsNotShowingTheirOwnNotes(list).isEmpty(); }))
        << step << ": " << (lists(list, url) == listed ? "" : "the deleted note's row is wrong; ")
        << rowsNotShowingTheirOwnNotes(list).join(u'\n').toStdString();
}

TEST_F(ListCommands, RowsShowTheirOwnNotesThroughUndoAndRedo) {
    const auto notes = made({QStringLiteral("Row alpha"), QStringLiteral("Row beta"), QStringLiteral("Row gamma")});
    QUndoStack &undo = s_window->notesListUndoManager;
    undo.clear();
    // Beta lies between the other two both by name and by creation, so in either order its leaving
    // and returning moves a neighbour's row.
    const QUrl deleted = notes.at(1)->url();
    expectRowsShowTheirOwnNotes(list(), deleted, true, "before");
    selectOnly({notes.at(1)});
    list().deleteNotes();
    expectRowsShowTheirOwnNotes(list(), deleted, false, "deleted");
    for (int round = 0; round < 2; ++round) {
        undo.undo();
        expectRowsShowTheirOwnNotes(list(), deleted, true, "undone");
        undo.redo();
        expectRowsShowTheirOwnNotes(list(), deleted, false, "redone");
    }
    undo.clear();
}

TEST_F(ListCommands, UndeleteSkipsWhatCannotComeBack) {
    const auto notes = made({QStringLiteral("Gone meanwhile"), QStringLiteral("Place taken"), QStringLiteral("Comes back")});
    QList<QUrl> former;
    for (const auto &note : notes)
        former.append(note->url());
    // The result maps each former URL to the one in the trash. Calling the host directly gives the
    // test this map, which unDelete takes further down.
    const QHash<QUrl, QUrl> moved = hostOf<MainWindowHost>(controller()).removeNotes(notes, false, std::nullopt, false);
    ASSERT_EQ(moved.size(), 3);

    // One trashed file removed, another's old place taken by a new file. The newcomer, named
    // as another note, goes again at the end: the other tests' rows show their own notes.
    ASSERT_TRUE(QFile::remove(moved.value(former[0]).toLocalFile()));
    NoteTestSupport::writeFile(former[1].toLocalFile(), "# Newcomer\n");
    const auto newcomerGoes = qScopeGuard([&] {
        QFile::remove(former[1].toLocalFile());
        // Storage and the list are both awaited, since either may still hold the newcomer after
        // its file is gone.
        EXPECT_TRUE(waitUntil([&] { return !Storage::shared().getBy(former[1]) && !lists(list(), former[1]); }));
    });

    // Of the three entries the first has no trashed file left and the second finds its old place
    // occupied, so just the third is moved back and reported.
    const QList<QUrl> restored = list().unDelete(moved);
    EXPECT_EQ(restored, QList<QUrl>{former[2]});
    EXPECT_TRUE(onDisk(former[2]));
    EXPECT_FALSE(onDisk(moved.value(former[2])));
    // The newcomer stays as it was; the trashed note stays in the trash, still registered.
    EXPECT_EQ(NoteTestSupport::readAll(former[1].toLocalFile()), QByteArray("# Newcomer\n"));
    EXPECT_TRUE(onDisk(moved.value(former[1])));
    EXPECT_NE(Storage::shared().getBy(moved.value(former[1])), nullptr);
}

TEST_F(ListCommands, ContextMenuSelectsTheClickedRowAndShows) {
    ASSERT_GE(list().countNotes(), 2);
    // The list has the focus, as after the right click that opens its menu.
    list().setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == &list(); }));
    QMenu &menu = *list().contextMenu();
    EXPECT_EQ(menu.objectName(), QStringLiteral("popup"));

    // Nothing selected and no row clicked: the items keep their state.
    list().deselectNotes();
    QAction *trash = menu.findChild<QAction *>(QStringLiteral("popup.delete"));
    ASSERT_NE(trash, nullptr);
    // Disabled by hand to give the item a recognisable state: opening without a row must leave it
    // so, while opening on row 1 must enable it again.
    trash->setEnabled(false);
    list().willOpenMenu(menu, -1);
    EXPECT_FALSE(trash->isEnabled());

    // Row 1 is not selected yet. The call has to select it before the items are validated, or they
    // would be judged by the empty selection.
    list().willOpenMenu(menu, 1);
    EXPECT_TRUE(list().selectionModel()->isRowSelected(1, {}));
    EXPECT_EQ(list().selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(trash->isEnabled());
    QAction *copy = menu.findChild<QAction *>(QStringLiteral("popup.copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEnabled());

    const QRect row = list().visualRect(list().model()->index(1, 0));
    menu.popup(list().viewport()->mapToGlobal(row.center()));
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QWidget &window = *list().window();
    QPixmap shot = window.grab();
    {
        // The inner block ends the painter before the pixmap is saved. The menu is a window of its
        // own and missing from the grab, so it is painted in at its place relative to the main
        // window.
        QPainter painter(&shot);
        painter.drawPixmap(window.mapFromGlobal(menu.pos()), menu.grab());
    }
    // Saving does not create directories, so the path has to exist first.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/list-context-menu.png")));
    menu.hide();
}

TEST_F(ListCommands, ContextMenuMoveFollowsTheFileMenu) {
    const std::shared_ptr<Note> budget = SelectionLibrary::note("/Work/Budget.md");
    ASSERT_TRUE(budget && list().getIndex(budget));
    const QRect row = list().visualRect(list().model()->index(*list().getIndex(budget), 0));
    // A real click covers the whole way from the mouse to the open menu, where the test before
    // calls willOpenMenu and popup itself.
    QTest::mouseClick(list().viewport(), Qt::RightButton, Qt::NoModifier, row.center());
    QMenu &menu = *list().contextMenu();
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    ASSERT_EQ(list().getSelectedNote(), budget);

    // The File menu's Move for the same selection, rebuilt as that menu opens.
    QMenu &file = *widgets().fileMenu();
    // The File menu is not opened here, so its signal is sent by hand. This must follow the right
    // click, which selects Budget, for both menus to describe the same note.
    emit file.aboutToShow();
    QAction *fileMove = file.findChild<QMenu *>(QStringLiteral("fileMenu.move"))->menuAction();
    // Separators are written as "-" so that comparing the lists also compares where they stand.
    const auto titles = [](const QMenu &submenu) {
        QStringList shown;
        for (const QAction *item : submenu.actions())
            shown.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        return shown;
    };
    QAction *popupMove = menu.findChild<QAction *>(QStringLiteral("popup.move"));
    ASSERT_NE(popupMove, nullptr);
    EXPECT_TRUE(fileMove->isEnabled());
    EXPECT_TRUE(popupMove->isEnabled());
    EXPECT_EQ(popupMove->text(), QStringLiteral("Move"));
    ASSERT_NE(popupMove->menu(), nullptr);
    const QStringList folders = titles(*popupMove->menu());
    EXPECT_EQ(folders, titles(*fileMove->menu()));
    EXPECT_EQ(folders.mid(0, 2), (QStringList{QStringLiteral("Trash"), QStringLiteral("-")}));
    // Nested labels below the storage root's; the note's own folder is not offered.
    const QString work = QStringLiteral("Quirnel › Work");
    const QString ideas = QStringLiteral("Quirnel › Ideas");
    EXPECT_FALSE(folders.contains(work));
    EXPECT_TRUE(folders.contains(ideas));
    menu.hide();

    // Another row's menu lists that row's folders: Ideas' own note does not offer Ideas.
    const std::shared_ptr<Note> garden = SelectionLibrary::note("/Ideas/Garden.md");
    // Garden has a row only while its own folder is chosen.
    choose({"Ideas"});
    ASSERT_TRUE(list().getIndex(garden));
    QTest::mouseClick(list().viewport(), Qt::RightButton, Qt::NoModifier,
                      list().visualRect(list().model()->index(*list().getIndex(garden), 0)).center());
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    // The submenu is asked for again instead of being kept from the first opening, as its contents
    // belong to the row clicked last.
    const QStringList gardens = titles(*popupMove->menu());
    EXPECT_FALSE(gardens.contains(ideas));
    EXPECT_TRUE(gardens.contains(work));

    // A folder of the submenu moves the note there.
    QAction *toWork = nullptr;
    for (QAction *item : popupMove->menu()->actions())
        if (item->text() == work)
            toWork = item;
    ASSERT_NE(toWork, nullptr);
    EXPECT_TRUE(toWork->isEnabled());
    menu.hide();
    QWidget *window = list().window();
    // The popup may have kept the activation, so the window is made active again before the move
    // is triggered.
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
    // The action was found while the menu was open and is used after it closed, so the submenu's
    // items must outlive hiding.
    toWork->trigger();
    EXPECT_TRUE(waitUntil([&] { return onDisk(QUrl::fromLocalFile(SelectionLibrary::root() + "/Work/Garden.md")); }));
    EXPECT_FALSE(onDisk(QUrl::fromLocalFile(SelectionLibrary::root() + "/Ideas/Garden.md")));
    // Puts Garden back for the tests that expect it in Ideas, and waits so that the test does not
    // end in the middle of the move.
    hostOf<MainWindowHost>(controller()).moveReq({garden}, SelectionLibrary::folder("/Ideas"));
    EXPECT_TRUE(waitUntil([&] { return onDisk(QUrl::fromLocalFile(SelectionLibrary::root() + "/Ideas/Garden.md")); }));
}

} // namespace
