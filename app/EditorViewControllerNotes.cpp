// New notes, and the note windows of a note.
#include "app/EditorViewController.h"

#include "app/AppDelegate.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "app/ViewController.h"
#include "core/AttributedString.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"

void EditorViewController::closeAllOpenedWindows(const std::shared_ptr<Note> &note) {
    for (const QPointer<EditorViewController> &controller : AppDelegate::noteWindows) {
        if (controller && controller != this && controller->vcEditor && controller->vcEditor->note == note)
            controller->vcEditor->window()->close();
    }
}

std::shared_ptr<Note> EditorViewController::createNote(const QString &name, const QString &content,
                                                       const std::optional<QString> &folderName, bool openInNewWindow) {
    ViewController *main = ViewController::shared();
    Storage &storage = Storage::shared();
    std::shared_ptr<Project> folder;
    if (folderName && main && main->sidebarOutlineView)
        folder = main->sidebarOutlineView->getOrCreateProject(*folderName);
    else if (main && main->sidebarOutlineView)
        folder = main->sidebarOutlineView->getSelectedProject();
    if (!folder || folder->isVirtual)
        folder = storage.getDefault();
    if (!folder)
        return nullptr;
    auto note = std::make_shared<Note>(name, folder);
    note->saveContent(AttributedString(content));
    if (!main || !main->notesTableView)
        return note;
    // Note windows come with the editor windows; until then the note is selected in the list.
    main->updateTable([note, openInNewWindow] {
        ViewController *controller = ViewController::shared();
        if (!controller || !controller->notesTableView)
            return;
        if (!openInNewWindow)
            controller->notesTableView->setSelected(note);
    });
    return note;
}
