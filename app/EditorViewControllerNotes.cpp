// New and deleted notes.
#include "app/EditorViewController.h"

#include "app/AppDelegate.h"
#include "app/DeleteNotesCommand.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/AttributedString.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/TextStorage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

bool sidebarShows(const MainWindowHost &main, SidebarItemType type) {
    return main.selectedSidebarTypes().contains(type);
}

} // namespace

// Picks a folder, composes the text, saves the note, shows it in the main window if wanted, and
// last encrypts it if the folder has a password. The result is null when there is no main window,
// no usable folder, or the note cannot be constructed.
std::shared_ptr<Note> EditorViewController::createNote(const QString &name, const QString &content,
                                                       const std::optional<QString> &folderName, bool openInNewWindow) {
    MainWindowHost *main = EditorViewController::mainViewController();
    if (!main)
        return nullptr;
    Storage &storage = Storage::shared();
    SidebarOutlineView *sidebar = main->sidebarView();

    std::shared_ptr<Project> folder;
    // The folder is found in three steps: the named one unless it is encrypted, then the first
    // project the sidebar has selected or shown, then the default of the storage. Naming an
    // encrypted folder therefore does not fail; the note goes to the next choice.
    if (folderName && sidebar) {
        folder = sidebar->getOrCreateProject(*folderName);
        if (folder && folder->isEncrypted)
            folder.reset();
    }
    if (!folder && sidebar) {
        if (const auto shown = sidebar->getSidebarProjects(); shown && !shown->isEmpty())
            folder = shown->first();
    }
    if (!folder)
        folder = storage.getDefault();
    // Whichever way the folder was found, a locked one takes no new note.
    if (!folder || folder->isLocked())
        return nullptr;

    QString text;
    const SettingsFilesNaming naming = UserDefaultsManagement::naming();
    // With a renaming scheme and automatic headers on, the name "Plan" and the content "x" give "#
    // Plan", an empty line and "x". Without a name no header is written.
    if (!name.isEmpty()
        && (naming == SettingsFilesNaming::autoRename || naming == SettingsFilesNaming::autoRenameNew)
        && UserDefaultsManagement::autoInsertHeader())
        text += QStringLiteral("# ") + name + QStringLiteral("\n\n");
    text += content;
    if (sidebar)
        text += sidebar->getSelectedInlineTags();
    if (content.isEmpty() && sidebarShows(*main, SidebarItemType::Todo))
        text = QStringLiteral("- [ ] ");

    std::shared_ptr<Note> note;
    try {
        note = std::make_shared<Note>(name, folder);
    } catch (const std::invalid_argument &) {
        return nullptr;
    }
    // Writes the file and registers the note once it is written.
    note->saveContent(AttributedString(text));
    note->scanContentTags();

    // A note meant for its own window leaves the main window's preview, selection, filter, search
    // and editor untouched.
    if (!openInNewWindow) {
        disablePreview();
        main->deselectListedNotes();
        SearchQuery query = storage.searchQuery();
        query.dropFilter();
        storage.setSearchQuery(query);
        if (EditTextView *editor = main->mainEditor()) {
            // The new note first: a text change counts as an edit and is saved into the
            // editor's note, which would otherwise still be the one shown before.
            editor->note = note;
            // Within this if and its else, storage is the editor's text storage and hides the
            // Storage reference declared above.
            if (TextStorage *storage = editor->textStorage())
                storage->setAttributedString(AttributedString(text));
            else
                editor->setPlainText(text);
        }
        main->clearSearch();
    }

    const QPointer<EditorViewController> self(this);
    // The row can be selected only after the table has been updated, so selecting waits for this
    // callback and then for one more turn of the event loop. By then the list is looked up afresh,
    // and it may have no row for the note.
    main->updateTable([note, openInNewWindow, self] {
        if (openInNewWindow)
            return;
        QTimer::singleShot(0, qApp, [note, self] {
            MainWindowHost *controller = EditorViewController::mainViewController();
            NotesTableView *list = controller ? controller->noteListView() : nullptr;
            if (!list)
                return;
            list->saveNavigationHistory(note);
            if (const auto row = list->getIndex(note)) {
                list->selectRow(*row);
                list->scrollTo(list->model()->index(*row, 0));
            }
            controller->focusEditArea();
            if (self && self->view()) {
                QWidget *window = self->view()->window();
                window->raise();
                window->activateWindow();
            }
        });
    });

    // The chain stops at the first failure. The note is encrypted with the folder's password and
    // opened again at once, so it can be edited straight away; the password is kept on it only if
    // both steps worked.
    if (folder->password && note->encrypt(*folder->password) && note->unLock(*folder->password))
        note->setPassword(folder->password);
    return note;
}

void EditorViewController::removeTags(const std::shared_ptr<Note> &note) {
    MainWindowHost *main = EditorViewController::mainViewController();
    // Copied before the note's tags are emptied, because the main window needs the old list to
    // take them out.
    const QStringList tags = note->tags();
    note->setTags({});
    if (main)
        main->removeTags(tags);
}

// Returns where the files were moved. The result is empty when there is no main window or when the
// notes are removed for good, a path that also registers no undo.
QHash<QUrl, QUrl> EditorViewController::removeNotes(const QList<std::shared_ptr<Note>> &notes, bool forceRemove,
                                                    const std::optional<QList<int>> &rows, bool registerUndo) {
    MainWindowHost *main = EditorViewController::mainViewController();
    if (!main)
        return {};
    const bool fromNoteWindow = isOpenedInNewWindow();
    const QPointer<EditorViewController> self(this);
    // Closing waits for the event loop, so this call can finish before its own window goes away.
    const auto closeNoteWindow = [self] {
        QTimer::singleShot(0, qApp, [self] {
            if (self && self->view())
                self->view()->window()->close();
        });
    };

    if (forceRemove || sidebarShows(*main, SidebarItemType::Trash)) {
        // Exactly these notes, once the user confirmed.
        main->removeForever(notes);
        if (fromNoteWindow)
            closeNoteWindow();
        return {};
    }

    // Worked out before anything is removed, while the main editor's note can still be compared
    // with the deleted ones.
    const std::shared_ptr<Note> shown = main->editorNote();
    const bool editorShowedOne =
        shown && std::any_of(notes.begin(), notes.end(), [&](const auto &note) { return note == shown; });
    UserDataService::instance().setSearchTrigger(true);
    main->removeRows(notes, true);
    for (const auto &note : notes) {
        main->deleteAPI(note);
        removeTags(note);
    }

    Storage::RemovedUrls movedFiles;
    Storage::shared().removeNotes(notes, true, false, [&](const std::optional<Storage::RemovedUrls> &moved) {
        // The variable is captured by reference and returned at the end, so the storage has to
        // call back before this method returns.
        movedFiles = moved.value_or(Storage::RemovedUrls());
        MainWindowController *windowController = AppDelegate::mainWindowController;
        if (!windowController)
            return;
        NotesTableView *list = main->noteListView();
        if (list && registerUndo)
            windowController->notesListUndoManager.push(new DeleteNotesCommand(list, movedFiles));
        if (list && rows && !rows->isEmpty()) {
            // The lowest removed row is now held by the note that followed. Removing rows 2, 4 and
            // 5 of seven leaves four, and row 2 is selected; removing rows 5 and 6 leaves five, so
            // the last row, 4, is used.
            const int lowest = *std::min_element(rows->begin(), rows->end());
            if (lowest >= 0)
                list->selectRow(lowest < list->countNotes() ? lowest : list->countNotes() - 1);
        }
        UserDataService::instance().setSearchTrigger(false);
    });
    // Whatever happened to the files, the editor no longer shows a deleted note.
    if (editorShowedOne)
        main->clearEditor();
    // Repeated here because the callback returns early without a window controller, which would
    // leave the trigger switched on.
    UserDataService::instance().setSearchTrigger(false);

    if (fromNoteWindow)
        closeNoteWindow();
    else if (dynamic_cast<MainWindowHost *>(contentViewController(QApplication::activeWindow())))
        main->setNoteListFocus();
    return movedFiles;
}
