// Locking every unlocked encrypted folder and note at once.
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"

void ViewController::lockAll() {
    QList<std::shared_ptr<Project>> projects;
    for (const std::shared_ptr<Project> &project : storage.getProjects()) {
        if (project->isEncrypted && !project->isLocked())
            projects.append(project);
    }
    if (!projects.isEmpty() && sidebarOutlineView)
        sidebarOutlineView->lock(projects);

    for (EditTextView *textView : AppDelegate::getEditTextViews()) {
        if (textView->note && textView->note->isUnlocked())
            textView->lockEncryptedView();
    }

    for (const std::shared_ptr<Note> &note : storage.noteList()) {
        if (!note->isUnlocked() || !note->lock())
            continue;
        EditorViewController::removeTags(note);
        if (notesTableView)
            notesTableView->reloadRow(note);
    }

    if (notesTableView && notesTableView->window() == m_view->window())
        notesTableView->setFocus(Qt::OtherFocusReason);
}
