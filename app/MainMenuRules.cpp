/*
 * Decides for one menu item at a time whether it is enabled and which title it shows, from its
 * identifier and a description of the current focus and selection. The entry points for File,
 * Library and Share work alike: a guard turns away contexts and identifiers that do not fit, the
 * menu's name is cut off the identifier, the shared terms are worked out, and the remaining suffix
 * picks the rule. Nothing here changes a menu; the answer goes back to the caller as a verdict. An
 * identifier without a rule gets a default-constructed verdict.
 */
#include "app/MainMenuRules.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"

#include <QCoreApplication>

namespace {

using Focus = MenuContext::Focus;
using Verdict = MainMenuRules::Verdict;

// A translation context apart from the "MainMenu" one of the menu builders: a title used in both,
// such as "Duplicate", needs a translation in each.
QString tr(const char *text) {
    return QCoreApplication::translate("MainMenuRules", text);
}

// The title is given for a disabled item too. Rules that set no title return std::nullopt in its
// place.
Verdict titled(const QString &title, bool enabled) {
    return {enabled, title};
}

// The terms the rules share, worked out once per item.
struct Terms {
    // The focus is a separate argument because the callers differ: file() and share() pass that of
    // the key window, library() that of the main window. It decides only listFocused and
    // sidebarFocused; the text and editor terms read keyFocus in either case.
    explicit Terms(const MenuContext &context, Focus focus) {
        // A context without notes counts as an empty selection. The first note then stays null, so
        // a rule must test it, or someNotes() or oneNote(), before using it.
        if (context.notes)
            notes = *context.notes;
        if (!notes.isEmpty())
            first = notes.first();
        listFocused = focus == Focus::noteList;
        sidebarFocused = focus == Focus::sidebar;
        textFocused = context.keyFocus == Focus::editor;
        // A focused preview counts as the editor but not as text, which is why the two terms are
        // kept apart.
        editorFocused = textFocused || context.keyPreviewFocused;
        noteWindowKey = context.keyWindow == MenuContext::Window::note;
        // Of several selected folders only the first is judged, for its lock, its encryption and
        // its kind.
        if (!context.folders.isEmpty())
            firstFolder = context.folders.first();
        folders = firstFolder != nullptr;
        tags = context.hasTags;
        notInTrash = context.firstItemType != SidebarItemType::Trash;
        inboxSelected = context.firstItemType == SidebarItemType::Inbox;
        systemItemSelected = context.firstItemIsSystem;
    }

    bool someNotes() const { return !notes.isEmpty(); }
    bool oneNote() const { return notes.size() == 1; }
    // The note list, a note window or the editor acts on the notes.
    bool noteTarget() const { return listFocused || noteWindowKey || editorFocused; }
    // The trash, the default folder and virtual folders never count here, even when marked as
    // encrypted.
    bool encryptedFolderSelected() const {
        return firstFolder && !firstFolder->isTrash && !firstFolder->isDefault && !firstFolder->isVirtual &&
               firstFolder->isEncrypted;
    }
    bool folderLocked() const { return firstFolder && !firstFolder->isTrash && firstFolder->isLocked(); }
    // Either sign of an upload is enough, the path or the id.
    bool published() const { return first && (first->uploadPath() || first->apiId()); }

    QList<std::shared_ptr<Note>> notes;
    std::shared_ptr<Note> first;
    std::shared_ptr<Project> firstFolder;
    bool listFocused = false;
    bool sidebarFocused = false;
    bool textFocused = false;
    bool editorFocused = false;
    bool noteWindowKey = false;
    // Tells only whether a folder is selected; the folder itself is in firstFolder.
    bool folders = false;
    bool tags = false;
    bool notInTrash = true;
    bool inboxSelected = false;
    bool systemItemSelected = false;
};

// File and Share items need the main window or a note window to be key; library() does without
// this test.
bool hasKeyEditor(const MenuContext &context) {
    return context.keyWindow == MenuContext::Window::main || context.keyWindow == MenuContext::Window::note;
}

} // namespace

// Looks for a note encrypted on its own. An encrypted note in a plain folder, or in none, counts;
// the same note in an encrypted folder does not, since the folder accounts for it. One match is
// enough, and an empty list gives false. The pointers must not be null, as each note examined is
// dereferenced.
bool MainMenuRules::hasEncrypted(const QList<std::shared_ptr<Note>> &notes) {
    return std::any_of(notes.begin(), notes.end(), [](const std::shared_ptr<Note> &note) {
        const std::shared_ptr<Project> folder = note->project();
        return note->isEncrypted() && !(folder && folder->isEncrypted);
    });
}

MainMenuRules::Verdict MainMenuRules::file(const QString &menuId, const QString &itemId, const QString &ownMenuId,
                                           const MenuContext &context) {
    // Tested before the guard, so an item with one of these two menu identifiers is enabled even
    // without a main window or a selection.
    if (ownMenuId == moveMenu || ownMenuId == historyMenu)
        return {true, std::nullopt};
    if (!context.hasMainWindow || !hasKeyEditor(context) || itemId.isEmpty() || !itemId.startsWith(menuId))
        return {};
    // The dot stays in the suffix: "fileMenu.rename" under "fileMenu" leaves ".rename". The rules
    // compare the whole suffix, so ".move" does not catch ".moveMenu", and their order does not
    // matter for such pairs. The view points into itemId and copies nothing.
    const QStringView suffix = QStringView(itemId).mid(menuId.size());
    const Terms t(context, context.keyFocus);

    // Locking every encrypted note needs no selection.
    if (suffix == u".lockAll")
        return {true, std::nullopt};
    if (suffix == u".close")
        return titled(tr("Close"), true);
    if (suffix == u".import")
        return titled(tr("Import"), true);
    if (suffix == u".attach")
        return titled(tr("Add External Folder..."), true);
    if (suffix == u".backup") {
        if (!context.gitFolder)
            return {};
        // The default folder goes by "Inbox" here, whatever its own label says.
        const QString label = context.gitFolder->isDefault ? tr("Inbox") : context.gitFolder->label;
        return titled(tr("Commit & Push “%1”").arg(label), true);
    }
    if (suffix == u".new")
        return titled(tr("New Note"), true);
    if (suffix == u".newInNewWindow")
        return titled(tr("New Note in New Window"), true);
    if (suffix == u".createFolder")
        return titled(tr("New Folder"), t.notInTrash);
    if (suffix == u".searchAndCreate")
        return titled(tr("Search and Create"), true);
    if (suffix == u".open")
        return titled(tr("Open Note in New Window"), t.someNotes());
    // Stricter than noteTarget(): a note window being key is not enough, the list or the editor
    // must have the focus.
    if (suffix == u".duplicate")
        return titled(tr("Duplicate"), t.someNotes() && (t.listFocused || t.editorFocused));
    if (suffix == u".rename") {
        if (t.sidebarFocused)
            return titled(t.tags ? tr("Rename Tag") : tr("Rename Folder"), t.folders || t.tags);
        // From the list exactly one note can be renamed, so two selected notes disable the item.
        // Editor focus counts only outside a note window.
        return titled(tr("Rename"), (t.listFocused && t.oneNote()) || (t.editorFocused && !t.noteWindowKey));
    }
    if (suffix == u".delete")
        return titled(tr("Delete"), t.someNotes() && t.listFocused);
    if (suffix == u".forceDelete")
        return titled(tr("Force Delete"), t.someNotes() && t.listFocused);
    // The first note sets the title for the whole selection: a pinned note followed by an unpinned
    // one gives "Unpin".
    if (suffix == u".togglePin")
        return titled(t.first && t.first->isPinned() ? tr("Unpin") : tr("Pin"), t.someNotes());
    if (suffix == u".decrypt") {
        if (t.sidebarFocused)
            return titled(tr("Decrypt Folder"), t.encryptedFolderSelected());
        return titled(tr("Decrypt"), t.someNotes() && hasEncrypted(t.notes));
    }
    if (suffix == u".toggleLock") {
        if (t.sidebarFocused)
            return titled(t.folderLocked() ? tr("Unlock Folder") : tr("Lock Folder"), t.folders);
        return titled(t.first && t.first->isEncryptedAndLocked() ? tr("Unlock") : tr("Lock"),
                      t.someNotes() && t.noteTarget());
    }
    if (suffix == u".external")
        return titled(tr("Open External"), t.someNotes());
    if (suffix == u".reveal") {
        if (t.sidebarFocused)
            return titled(tr("Show in File Manager"), t.folders || t.inboxSelected);
        return titled(tr("Show in File Manager"), t.someNotes() && t.noteTarget());
    }
    if (suffix == u".date")
        return titled(tr("Change Creation Date"), t.someNotes() && t.noteTarget());
    if (suffix == u".toggleContainer") {
        // Without a note this is false, so the disabled item reads "Convert to Plain". A single
        // note encrypted on its own disables the conversion for the whole selection.
        const bool flat = t.first && t.first->container() == NoteContainer::none;
        return titled(flat ? tr("Convert to TextBundle") : tr("Convert to Plain"),
                      t.someNotes() && (t.listFocused || t.noteWindowKey) && !hasEncrypted(t.notes));
    }
    if (suffix == u".move")
        return titled(tr("Move"), t.someNotes() && t.noteTarget());
    // The commits flag speaks for the first note only, hence the demand for exactly one.
    if (suffix == u".history")
        return titled(tr("History"), t.oneNote() && t.noteTarget() && context.firstNoteHasCommitsCache);
    // The pop-ups of the Move and History submenus, and the back links, follow the same notes.
    if (suffix == u".moveMenu")
        return {t.someNotes() && t.noteTarget(), std::nullopt};
    if (suffix == u".historyMenu")
        return {t.oneNote() && t.noteTarget() && context.firstNoteHasCommitsCache, std::nullopt};
    if (suffix == u".showBackLinks")
        return {t.oneNote() && t.noteTarget(), std::nullopt};
    // The note list's own context menu copies the notes' text.
    if (suffix == u".copy" && menuId == QLatin1String("popup"))
        return titled(tr("Copy"), t.someNotes());
    if (suffix == u".print")
        return titled(tr("Print"), t.oneNote() && t.noteTarget());
    // Reached by an unknown suffix, and by ".copy" in a menu other than "popup".
    return {};
}

MainMenuRules::Verdict MainMenuRules::library(const QString &menuId, const QString &itemId, const MenuContext &context) {
    if (!context.hasMainWindow || itemId.isEmpty() || !itemId.startsWith(menuId))
        return {};
    const QStringView suffix = QStringView(itemId).mid(menuId.size());
    // The sidebar's focus in the main window, whichever window is key.
    const Terms t(context, context.focus);

    if (suffix == u".create")
        return titled(tr("Create Folder"), t.notInTrash);
    if (suffix == u".rename")
        return titled(t.tags ? tr("Rename Tag") : tr("Rename Folder"), t.sidebarFocused && (t.folders || t.tags));
    if (suffix == u".delete") {
        // The first match wins: an external first folder gives "Unlink External Folder" even when
        // tags are selected too. "Delete Folder" is also the title when nothing is selected, with
        // the item disabled.
        const QString title = t.firstFolder && t.firstFolder->isBookmark ? tr("Unlink External Folder")
                              : t.tags                                   ? tr("Delete Tag")
                                                                         : tr("Delete Folder");
        return titled(title, t.sidebarFocused && (t.folders || t.tags));
    }
    if (suffix == u".decrypt")
        return titled(tr("Decrypt Folder"), t.sidebarFocused && t.encryptedFolderSelected());
    if (suffix == u".toggleLock")
        return titled(t.folderLocked() ? tr("Unlock Folder") : tr("Lock Folder"), t.sidebarFocused && t.folders);
    // The Inbox entry is enough here even when the context lists no folder; Show Options below
    // accepts any system item instead.
    if (suffix == u".reveal")
        return titled(tr("Show in File Manager"), t.sidebarFocused && (t.folders || t.inboxSelected));
    if (suffix == u".options")
        return titled(tr("Show Options"), t.sidebarFocused && (t.folders || t.systemItemSelected));
    return {};
}

MainMenuRules::Verdict MainMenuRules::share(const QString &menuId, const QString &itemId, const MenuContext &context) {
    if (!context.hasMainWindow || !hasKeyEditor(context) || itemId.isEmpty() || !itemId.startsWith(menuId))
        return {};
    const QStringView suffix = QStringView(itemId).mid(menuId.size());
    const Terms t(context, context.keyFocus);
    // Narrower than noteTarget(): with the preview focused in the main window, editorFocused is
    // true but textFocused is not, so File's Duplicate is enabled for a note while Copy URL is
    // not.
    const bool target = t.oneNote() && (t.listFocused || t.noteWindowKey || t.textFocused);

    if (suffix == u".copyURL")
        return titled(tr("Copy URL"), target);
    if (suffix == u".copyTitle")
        return titled(tr("Copy Title"), target);
    if (suffix == u".uploadOverSSH")
        return titled(t.published() ? tr("Update Web Page") : tr("Create Web Page"), target);
    // The target test has to stay in front: it guarantees one note, and so a first note that can
    // be dereferenced. An encrypted note keeps the item disabled even when it is published.
    if (suffix == u".removeOverSSH")
        return titled(tr("Delete Web Page"), target && !t.first->isEncrypted() && t.published());
    return {};
}
