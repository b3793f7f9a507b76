/*
 * Checks which menu items are enabled, and under what title, for a given selection, focus and key
 * window. Each table test starts every row from the same baseline context, lets the row change a
 * few fields, then passes item and context to one of the rule functions for the file, library or
 * share menu. Rows share no state, because the context and its note are built anew for each. Two
 * further tests call the file rules directly, for submenu entries and for notes that differ just
 * in their folder's encryption. Notes and folders are built in memory from paths.
 */
#include "app/MainMenuRules.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"

#include <gtest/gtest.h>

#include <functional>

using Focus = MenuContext::Focus;
using Window = MenuContext::Window;

namespace {

// The encryption flag is set by hand after construction, so a row decides it without any folder
// having to exist at that path.
std::shared_ptr<Project> folder(const char *path, bool encrypted = false) {
    auto project = std::make_shared<Project>(QUrl::fromLocalFile(QString::fromUtf8(path)));
    project->isEncrypted = encrypted;
    return project;
}

// The URL is the folder's path plus "/a.md", so a folder at /library/Plain gives
// /library/Plain/a.md. Two notes made in the same folder therefore get the same URL; use different
// folders where they must differ. The folder pointer must not be null, as its URL is read here.
std::shared_ptr<Note> note(const std::shared_ptr<Project> &in, NoteContainer container = NoteContainer::none) {
    auto made = std::make_shared<Note>(QUrl::fromLocalFile(in->url.toLocalFile() + QStringLiteral("/a.md")), in);
    made->setContainer(container);
    return made;
}

// The main window key, the list focused, one plain note selected.
MenuContext listWithOneNote() {
    MenuContext context;
    context.hasMainWindow = true;
    context.keyWindow = Window::main;
    context.focus = Focus::noteList;
    // Both focus fields start on the list. A change that means to move the focus entirely has to
    // set both, as the sidebar and editor helpers do.
    context.keyFocus = Focus::noteList;
    context.notes = QList<std::shared_ptr<Note>>{note(folder("/library/Plain"))};
    return context;
}

// One table row: the change is applied to the baseline context, the item is looked up, and the
// verdict is compared with the last two fields. The first field is the text printed when the row
// fails.
struct Case {
    const char *what;
    const char *item;
    std::function<void(MenuContext &)> change;
    bool enabled;
    const char *title; // nullptr: the title stays
};


// The rule is a parameter because the menus take different arguments; each test wraps its own
// function to fit this signature. Expectations are non-fatal, so one failing row doesn't hide the
// rows after it.
void check(const std::vector<Case> &cases, const std::function<MainMenuRules::Verdict(const QString &, const MenuContext &)> &rule) {
    for (const Case &c : cases) {
        // Built inside the loop, since some rows alter the note itself, for example by pinning it
        // or giving it an upload path. A shared context would carry that into later rows.
        MenuContext context = listWithOneNote();
        if (c.change)
            c.change(context);
        const MainMenuRules::Verdict verdict = rule(QString::fromUtf8(c.item), context);
        EXPECT_EQ(verdict.enabled, c.enabled) << c.what;
        // A missing title is compared as "<unchanged>", so a row that expects "Pin" and gets no
        // title fails with a readable message instead of reading an empty optional.
        if (c.title)
            EXPECT_EQ(verdict.title.value_or(QStringLiteral("<unchanged>")), QString::fromUtf8(c.title)) << c.what;
        else
            EXPECT_FALSE(verdict.title) << c.what;
    }
}

const auto none = [](MenuContext &) {};
// Clears the optional itself, which is a different state from an engaged but empty list.
const auto noNotes = [](MenuContext &c) { c.notes = std::nullopt; };
// Appends to the baseline note, so the list must still be set: running this after noNotes would
// dereference an empty optional.
const auto twoNotes = [](MenuContext &c) { c.notes->append(note(folder("/library/Other"))); };
// Moves the focus but leaves the baseline note selected, so rows using it also show that a
// selected note doesn't decide the sidebar's titles.
const auto sidebar = [](MenuContext &c) {
    c.focus = Focus::sidebar;
    c.keyFocus = Focus::sidebar;
};
const auto tagOnly = [](MenuContext &c) {
    sidebar(c);
    c.hasTags = true;
};
// Marks the row without moving the focus, so New Folder is refused here even though the note list
// is still focused.
const auto trashRow = [](MenuContext &c) {
    c.firstItemType = SidebarItemType::Trash;
    c.firstItemIsSystem = true;
};
const auto editor = [](MenuContext &c) {
    c.focus = Focus::editor;
    c.keyFocus = Focus::editor;
};
// The main window still exists and the focus fields stay on the list; just the key window differs.
const auto settingsKey = [](MenuContext &c) { c.keyWindow = Window::other; };

} // namespace

TEST(MainMenuRules, FileItems) {
    check(
        {
            {"close", "fileMenu.close", none, true, "Close"},
            {"lock all without notes", "fileMenu.lockAll", noNotes, true, nullptr},
            {"pin", "fileMenu.togglePin", none, true, "Pin"},
            {"unpin", "fileMenu.togglePin", [](MenuContext &c) { c.notes->first()->setIsPinned(true); }, true, "Unpin"},
            {"pin without notes", "popup.togglePin", noNotes, false, "Pin"},
            {"lock without notes", "fileMenu.toggleLock", noNotes, false, "Lock"},
            {"container without notes", "fileMenu.toggleContainer", noNotes, false, "Convert to Plain"},
            {"flat note converts to a bundle", "fileMenu.toggleContainer", none, true, "Convert to TextBundle"},
            {"rename one note in the list", "fileMenu.rename", none, true, "Rename"},
            {"rename two notes in the list", "fileMenu.rename", twoNotes, false, "Rename"},
            {"rename two notes in the editor",
             "fileMenu.rename",
             [](MenuContext &c) {
                 // The same two notes disable Rename while the list has the focus, so the editor
                 // focus is what turns it on here.
                 twoNotes(c);
                 editor(c);
             },
             true, "Rename"},
            {"rename in a note window",
             "fileMenu.rename",
             [](MenuContext &c) {
                 editor(c);
                 c.keyWindow = Window::note;
             },
             false, "Rename"},
            {"rename a tag", "fileMenu.rename", tagOnly, true, "Rename Tag"},
            {"rename nothing in the sidebar", "fileMenu.rename", sidebar, false, "Rename Folder"},
            {"delete needs the list", "fileMenu.delete", editor, false, "Delete"},
            {"new folder in the trash", "fileMenu.createFolder", trashRow, false, "New Folder"},
            {"history without a commits cache", "fileMenu.history", none, false, "History"},
            {"history with a cache", "fileMenu.history", [](MenuContext &c) { c.firstNoteHasCommitsCache = true; }, true,
             "History"},
            {"history of two notes",
             "fileMenu.history",
             [](MenuContext &c) {
                 // The cache is set so that the second note is the sole reason for the item being
                 // disabled; with one note the row above expects it enabled.
                 c.firstNoteHasCommitsCache = true;
                 twoNotes(c);
             },
             false, "History"},
            {"print two", "fileMenu.print", twoNotes, false, "Print"},
            {"backup without a git folder", "fileMenu.backup", none, false, nullptr},
            {"backup of the default folder",
             "fileMenu.backup",
             [](MenuContext &c) {
                 // No label is set: the default flag is what should yield “Inbox” in the title.
                 c.gitFolder = folder("/library");
                 c.gitFolder->isDefault = true;
             },
             true, "Commit & Push “Inbox”"},
            {"backup of a folder",
             "fileMenu.backup",
             [](MenuContext &c) {
                 c.gitFolder = folder("/library/Work");
                 c.gitFolder->label = QStringLiteral("Work");
             },
             true, "Commit & Push “Work”"},
            {"reveal", "fileMenu.reveal", none, true, "Show in File Manager"},
            {"reveal the inbox row",
             "fileMenu.reveal",
             [](MenuContext &c) {
                 // No folder is put in the context, so the row type alone has to enable the item.
                 sidebar(c);
                 c.firstItemType = SidebarItemType::Inbox;
             },
             true, "Show in File Manager"},
            {"settings window key", "fileMenu.new", settingsKey, false, nullptr},
            {"settings window key, print", "fileMenu.print", settingsKey, false, nullptr},
            {"no main window", "fileMenu.close", [](MenuContext &c) { c.hasMainWindow = false; }, false, nullptr},
            {"unknown suffix", "fileMenu.nothing", none, false, nullptr},
            {"no identifier", "", none, false, nullptr},
                    },
        [](const QString &item, const MenuContext &c) {
            // The menu name is the part before the first dot, so "popup.togglePin" gives "popup".
            // An empty item has no such part and falls back to "fileMenu", which lets the row
            // without an identifier still name a menu.
            const QString menu = item.isEmpty() ? QStringLiteral("fileMenu") : item.section(QLatin1Char('.'), 0, 0);
            return MainMenuRules::file(menu, item, menu, c);
        });
}

// The identifier is empty and the key window is one that disables fileMenu.new in the table above,
// so the submenu name in the third argument must be what enables these entries.
TEST(MainMenuRules, SubmenuItemsAreEnabledWhateverTheContext) {
    MenuContext settings;
    settings.keyWindow = Window::other;
    for (const QString &submenu : {MainMenuRules::moveMenu, MainMenuRules::historyMenu})
        EXPECT_TRUE(MainMenuRules::file(QStringLiteral("fileMenu"), QString(), submenu, settings).enabled);
}

// Both notes have the same encrypted container and differ in their folder's flag. In the encrypted
// folder the note can be converted but not decrypted; in the plain folder it is the other way
// round.
TEST(MainMenuRules, EncryptionCountsOnlyForNotesOutsideEncryptedFolders) {
    const auto vault = folder("/library/Vault", true);
    const auto plain = folder("/library/Plain");
    struct {
        const char *what;
        std::shared_ptr<Note> note;
        bool decrypt;
        bool convert;
    } cases[] = {
        {"note in an encrypted folder", note(vault, NoteContainer::encryptedTextPack), false, true},
        {"encrypted note in a plain folder", note(plain, NoteContainer::encryptedTextPack), true, false},
    };
    for (const auto &c : cases) {
        MenuContext context = listWithOneNote();
        context.notes = QList<std::shared_ptr<Note>>{c.note};
        EXPECT_EQ(MainMenuRules::file("fileMenu", "fileMenu.decrypt", "fileMenu", context).enabled, c.decrypt) << c.what;
        EXPECT_EQ(MainMenuRules::file("fileMenu", "fileMenu.toggleContainer", "fileMenu", context).enabled, c.convert)
            << c.what;
    }
    EXPECT_FALSE(MainMenuRules::hasEncrypted({}));
}

TEST(MainMenuRules, LibraryItems) {
    // Local to this test, so a row that calls it needs a capturing lambda, unlike rows that use
    // the helpers at namespace scope.
    const auto withFolder = [](MenuContext &c) {
        sidebar(c);
        c.folders = {folder("/library/Work")};
    };
    check(
        {
            {"create", "folderMenu.create", none, true, "Create Folder"},
            {"create in the trash", "folderMenu.create", trashRow, false, "Create Folder"},
            {"rename a folder", "folderMenu.rename", withFolder, true, "Rename Folder"},
            {"rename a tag", "folderMenu.rename", tagOnly, true, "Rename Tag"},
            {"rename without the sidebar's focus", "folderMenu.rename", [](MenuContext &c) { c.hasTags = true; }, false,
             "Rename Tag"},
            {"delete a tag", "folderMenu.delete", tagOnly, true, "Delete Tag"},
            {"unlink a bookmark",
             "folderMenu.delete",
             [&](MenuContext &c) {
                 // Must run first: it fills the folder list whose first element the next line
                 // changes.
                 withFolder(c);
                 c.folders.first()->isBookmark = true;
             },
             true, "Unlink External Folder"},
            {"lock a folder", "folderMenu.toggleLock", withFolder, true, "Lock Folder"},
            {"unlock a locked folder",
             "folderMenu.toggleLock",
             [](MenuContext &c) {
                 sidebar(c);
                 c.folders = {folder("/library/Vault", true)};
             },
             true, "Unlock Folder"},
            {"decrypt a plain folder", "folderMenu.decrypt", withFolder, false, "Decrypt Folder"},
            {"decrypt an encrypted folder",
             "folderMenu.decrypt",
             [](MenuContext &c) {
                 sidebar(c);
                 c.folders = {folder("/library/Vault", true)};
             },
             true, "Decrypt Folder"},
            {"options of a system row",
             "folderPopup.options",
             [](MenuContext &c) {
                 // The folder list is not filled; the system row is what enables the options, as
                 // the sidebar focus by itself leaves them disabled in the next row.
                 sidebar(c);
                 c.firstItemType = SidebarItemType::Todo;
                 c.firstItemIsSystem = true;
             },
             true, "Show Options"},
            {"options of nothing", "folderMenu.options", sidebar, false, "Show Options"},
            {"settings window key keeps the library", "folderMenu.create", settingsKey, true, "Create Folder"},
            {"unknown", "folderMenu.nothing", withFolder, false, nullptr},
        },
        [](const QString &item, const MenuContext &c) {
            const QString menu = item.section(QLatin1Char('.'), 0, 0);
            return MainMenuRules::library(menu, item, c);
        });
}

TEST(MainMenuRules, ShareItems) {
    // An upload path on the note is what marks it as published: it turns Create into Update and
    // enables Delete.
    const auto published = [](MenuContext &c) { c.notes->first()->setUploadPath(QStringLiteral("/a")); };
    check(
        {
            {"copy URL", "shareMenu.copyURL", none, true, "Copy URL"},
            {"copy title of two", "shareMenu.copyTitle", twoNotes, false, "Copy Title"},
            {"copy from the preview",
             "shareMenu.copyURL",
             [](MenuContext &c) {
                 // The general focus stays on the list, so the row shows that the key focus and
                 // the preview flag are enough to disable copying.
                 c.keyFocus = Focus::other;
                 c.keyPreviewFocused = true;
             },
             false, "Copy URL"},
            {"create a page", "shareMenu.uploadOverSSH", none, true, "Create Web Page"},
            {"update a page", "shareMenu.uploadOverSSH", published, true, "Update Web Page"},
            {"delete no page", "shareMenu.removeOverSSH", none, false, "Delete Web Page"},
            {"delete a page", "popup.removeOverSSH", published, true, "Delete Web Page"},
            {"settings window key", "shareMenu.copyURL", settingsKey, false, nullptr},
        },
        [](const QString &item, const MenuContext &c) {
            return MainMenuRules::share(item.section(QLatin1Char('.'), 0, 0), item, c);
        });
}
