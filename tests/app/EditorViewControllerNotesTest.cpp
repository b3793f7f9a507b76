/*
 * Checks how notes are created and deleted through the main window's controller: what text a new
 * note gets, which folder it lands in, and what is selected or can be undone afterwards. The
 * sidebar selection and the naming settings are the inputs, and the results are read from the
 * storage, the list, the editor and the disk. The window and its undo stack are shared between
 * tests, so SetUp resets the settings and the selection, and counts are compared with a value
 * taken beforehand or after clearing. Files and storage are mostly checked straight after a call,
 * while row selection follows later and is waited for.
 */
#include "app/EditorViewController.h"
#include "app/MainMenuHost.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

namespace {

class NoteLifecycle : public MainWindowSuite {
protected:
    // The tests change these settings and the sidebar themselves, so each one starts from the same
    // values with nothing selected.
    void SetUp() override {
        UserDefaultsManagement::setNaming(SettingsFilesNaming::autoRename);
        UserDefaultsManagement::setAutoInsertHeader(true);
        choose({});
    }

    static SidebarOutlineView &outline() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView(); }
    static NotesTableView &list() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView(); }

    static void choose(const QStringList &labels) { SelectionLibrary::choose(outline(), labels); }

    // Reads the file without waiting, so a check made right after createNote() also demands that
    // the text was written before the call returned.
    static QByteArray onDisk(const std::shared_ptr<Note> &note) {
        return NoteTestSupport::readAll(note->url().toLocalFile());
    }

    // A note made here for the test to delete.
    static std::shared_ptr<Note> made(const QString &name) {
        const auto note = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(name, QStringLiteral("Body of ") + name);
        EXPECT_NE(note, nullptr);
        // Waits for the row only. The note's own selection comes later, and a test that depends on
        // it has to wait for that itself.
        EXPECT_TRUE(waitUntil([&] { return list().getIndex(note).has_value(); }));
        return note;
    }

};

TEST_F(NoteLifecycle, NewNoteTextFollowsSettingsAndSidebar) {
    // Each row pairs settings and a sidebar selection with the exact bytes expected. With the
    // header on, "Groceries" and "Milk" give "# Groceries\n\nMilk". Selected tags are added right
    // behind the content, each followed by a space, so "word" becomes "word#errands #travel ". The
    // to-do row supplies "- [ ] " only when no content was given.
    const struct {
        const char *what;
        SettingsFilesNaming naming;
        bool header;
        QStringList sidebar;
        QString name, content;
        QByteArray text;
    } cases[] = {
        {"header from the name", SettingsFilesNaming::autoRename, true, {}, "Groceries", "Milk", "# Groceries\n\nMilk"},
        {"no header while untitled", SettingsFilesNaming::untitledNote, true, {}, "Plain", "Milk", "Milk"},
        {"no header when switched off", SettingsFilesNaming::autoRenameNew, false, {}, "Off", "Milk", "Milk"},
        {"selected tags appended", SettingsFilesNaming::autoRename, false, {"Ideas", "errands", "travel"}, "", "word",
         "word#errands #travel "},
        {"an empty to-do note", SettingsFilesNaming::autoRename, true, {"Todo"}, "", "", "- [ ] "},
        {"to-do keeps given content", SettingsFilesNaming::autoRename, false, {"Todo"}, "", "Text", "Text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UserDefaultsManagement::setNaming(c.naming);
        UserDefaultsManagement::setAutoInsertHeader(c.header);
        // The folder first, as a user picks it: its tags are listed then.
        if (c.sidebar.size() > 1)
            choose({c.sidebar.first()});
        choose(c.sidebar);
        const auto note = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(c.name, c.content);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(onDisk(note), c.text);
        // The storage has to return this very note for the URL, not an equal copy.
        EXPECT_EQ(Storage::shared().getBy(note->url()), note);
    }
}

TEST_F(NoteLifecycle, NewNoteFolderAndSelection) {
    // A named folder is made when missing; the named encrypted one is passed over.
    choose({"Books"});
    const auto named = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(QStringLiteral("Named"), QString(), QStringLiteral("Fresh"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->project()->url.fileName(), QStringLiteral("Fresh"));
    // The locked folder is passed over without an error, and the note goes to the folder selected
    // in the sidebar, here Books.
    const auto skipped = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(QStringLiteral("Skipped"), QString(), QStringLiteral("Vault"));
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->project(), SelectionLibrary::folder("/Books"));

    // Nothing selected: the default folder; the new row is selected and the editor takes it.
    // (The sidebar first shows the named folder it was asked for.)
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    choose({});
    // A leftover search for "zzz" would keep the new note out of the list, so creating a note has
    // to clear the field.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setText(QStringLiteral("zzz"));
    const auto note = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(QStringLiteral("Selected"), QStringLiteral("Shown"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->project(), Storage::shared().getDefault());
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->text().isEmpty());
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note, note);
    EXPECT_TRUE(waitUntil([&] {
        const auto row = list().getIndex(note);
        return row && list().selectionModel()->isRowSelected(*row, {});
    }));

    // A locked folder takes no note and gets no file.
    choose({"Vault"});
    const auto vault = SelectionLibrary::folder("/Vault");
    // Without a folder that is really locked, the refusal below would not be tested.
    ASSERT_TRUE(vault && vault->isLocked());
    // The file names are compared as well as the null result, so a file written before the refusal
    // would be noticed.
    const auto before = QDir(vault->url.toLocalFile()).entryList(QDir::Files);
    EXPECT_EQ(AppTestSupport::hostOf<EditorViewController>(controller()).createNote(QStringLiteral("Locked")), nullptr);
    EXPECT_EQ(QDir(vault->url.toLocalFile()).entryList(QDir::Files), before);
}

TEST_F(NoteLifecycle, SearchReturnAndMenuMakeNotes) {
    // The next id serves as a counter of notes made: one from the search field and one from the
    // menu bring it to before + 2.
    const int before = Storage::shared().getNextId();
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->setText(QStringLiteral("Typed title"));
    AppTestSupport::hostOf<SearchHost>(controller()).makeNote(AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField());
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField()->text().isEmpty());
    EXPECT_EQ(Storage::shared().getNextId(), before + 1);
    EXPECT_TRUE(QFile::exists(SelectionLibrary::root() + QStringLiteral("/Typed title.markdown")));

    // The trash row is let go so that the note is listed.
    choose({"Trash"});
    AppTestSupport::hostOf<MainMenuHost>(controller()).fileMenuNewNote();
    EXPECT_EQ(Storage::shared().getNextId(), before + 2);
    // A new note does not belong in the trash, so the sidebar selection is dropped along with the
    // command.
    EXPECT_TRUE(outline().selectedItemTypes().isEmpty());
}

TEST_F(NoteLifecycle, DeleteSelectsNextRowAndUndoes) {
    const QStringList names{QStringLiteral("Del one"), QStringLiteral("Del two"), QStringLiteral("Del three")};
    choose({"Work"});
    QList<std::shared_ptr<Note>> notes;
    for (const QString &name : names)
        notes.append(made(name));
    // The newest note's own selection comes a moment after it is listed.
    ASSERT_TRUE(waitUntil([&] { return list().getSelectedNote() == notes.last(); }));
    QUndoStack &undo = s_window->notesListUndoManager;
    // The stack is shared by the suite; emptying it makes the later count of 1 mean this deletion
    // alone.
    undo.clear();

    const auto shown = notes[1];
    // Puts the note into the editor first, so that the null note after the deletion shows that the
    // editor was emptied.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->fill(shown, false, true);
    const int row = *list().getIndex(shown);
    // Deleted as a user does: the selected row.
    list().selectRow(row);
    ASSERT_TRUE(waitUntil([&] { return list().getSelectedNote() == shown; }));
    const QString path = shown->url().toLocalFile();
    bool triggered = false;
    // The connection ends with this object. It is declared after `triggered`, so it is destroyed
    // first and the lambda cannot run with a dangling reference.
    QObject guard;
    // searchTrigger() is sampled while the selection changes: it has to be on at some point during
    // the deletion and off again once removeNotes() returns.
    QObject::connect(list().selectionModel(), &QItemSelectionModel::selectionChanged, &guard,
                     [&] { triggered = triggered || UserDataService::instance().searchTrigger(); });

    AppTestSupport::hostOf<MainWindowHost>(controller()).removeNotes({shown}, false, QList<int>{row});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(Storage::shared().getBy(QUrl::fromLocalFile(path)), nullptr);
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note, nullptr);
    EXPECT_TRUE(triggered);
    EXPECT_FALSE(UserDataService::instance().searchTrigger());
    // The same row number is expected, because the following note moves up into the gap: with row
    // 1 of three deleted, the former row 2 is now row 1.
    EXPECT_TRUE(waitUntil([&] { return list().selectionModel()->isRowSelected(row, {}); }));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete"));

    undo.undo();
    EXPECT_TRUE(QFile::exists(path));
    // The file is back as soon as undo() returns, but the storage learns of it later.
    EXPECT_TRUE(waitUntil([&] { return Storage::shared().getBy(QUrl::fromLocalFile(path)) != nullptr; }));
    undo.redo();
    EXPECT_FALSE(QFile::exists(path));
    // Redo runs the command already on the stack and must not push a second one.
    EXPECT_EQ(undo.count(), 1);
    undo.undo();
    EXPECT_TRUE(QFile::exists(path));

    // Past the end the last row is selected.
    const int count = list().countNotes();
    // With four notes listed, row 7 is asked for; three remain after the deletion, so row 2 is
    // selected.
    AppTestSupport::hostOf<MainWindowHost>(controller()).removeNotes({notes[2]}, false, QList<int>{count + 3});
    EXPECT_TRUE(waitUntil([&] { return list().selectionModel()->isRowSelected(list().countNotes() - 1, {}); }));
}

// With the trash selected, neither value of the second argument may remove the file or push an
// undo step. The stack is compared with its earlier count, since other tests may have left
// commands on it.
TEST_F(NoteLifecycle, DeleteInTrashDestroysNothingYet) {
    const auto note = made(QStringLiteral("Kept in trash view"));
    choose({"Trash"});
    const int before = s_window->notesListUndoManager.count();
    AppTestSupport::hostOf<MainWindowHost>(controller()).removeNotes({note}, false, std::nullopt);
    AppTestSupport::hostOf<MainWindowHost>(controller()).removeNotes({note}, true, std::nullopt);
    EXPECT_TRUE(QFile::exists(note->url().toLocalFile()));
    EXPECT_EQ(s_window->notesListUndoManager.count(), before);
}

} // namespace
