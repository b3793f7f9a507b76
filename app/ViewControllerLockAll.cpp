// Locking every unlocked encrypted folder and note at once.
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/TitleBarIcons.h"
#include "app/NoteLockTraces.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"

#include <QToolButton>

// Works from the outside in: folders through the sidebar, then open editors, then the notes still
// unlocked. The list of unlocked notes is gathered before any lock, since afterwards isUnlocked
// could no longer tell which notes need their rows redrawn and their traces swept.
void ViewController::lockAll() {
    // Taken first: a folder's lock takes its notes along.
    QList<std::shared_ptr<Note>> unlocked;
    for (const std::shared_ptr<Note> &note : storage.noteList()) {
        if (note->isUnlocked())
            unlocked.append(note);
    }
    const NoteLockTraces traces(unlocked);

    QList<std::shared_ptr<Project>> projects;
    for (const std::shared_ptr<Project> &project : storage.getProjects()) {
        if (project->isEncrypted && !project->isLocked())
            projects.append(project);
    }
    if (!projects.isEmpty() && sidebarOutlineView)
        sidebarOutlineView->lock(projects);

    for (EditTextView *textView : AppDelegate::getEditTextViews()) {
        if (!textView->note || !textView->note->isUnlocked())
            continue;
        textView->lockEncryptedView();
        // Neither the counts nor an open padlock may stay behind.
        if (textView == editor)
            updateCounters(nullptr);
        else if (auto *noteWindow = qobject_cast<NoteViewController *>(textView->editorViewController); noteWindow && noteWindow->lockButton())
            noteWindow->lockButton()->setIcon(TitleBarIcons::lock(true));
    }

    for (const std::shared_ptr<Note> &note : std::as_const(unlocked)) {
        // A note already locked by its folder or editor skips lock() and still gets its row
        // redrawn. One that refuses to lock is passed over, and the others go on.
        if (note->isUnlocked() && !note->lock())
            continue;
        if (notesTableView)
            notesTableView->reloadRow(note);
    }
    // Swept only after every lock has been tried.
    traces.sweep();

    // Focus moves only if the list sits in the same window as the main view.
    if (notesTableView && notesTableView->window() == m_view->window())
        notesTableView->setFocus(Qt::OtherFocusReason);
}
