// Locking every unlocked encrypted folder and note at once.
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/TitleBarIcons.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"

#include <QHash>
#include <QToolButton>

void ViewController::lockAll() {
    // Taken first: a lock empties the note's tags, and a folder's lock takes its notes along.
    QHash<std::shared_ptr<Note>, QStringList> unlocked;
    for (const std::shared_ptr<Note> &note : storage.noteList()) {
        if (note->isUnlocked())
            unlocked.insert(note, note->tags());
    }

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
        else if (auto *noteWindow = qobject_cast<NoteViewController *>(textView->editorViewController); noteWindow && noteWindow->lockUnlockButton)
            noteWindow->lockUnlockButton->setIcon(TitleBarIcons::lock(true));
    }

    QStringList tags;
    for (auto entry = unlocked.cbegin(); entry != unlocked.cend(); ++entry) {
        const std::shared_ptr<Note> &note = entry.key();
        if (note->isUnlocked() && !note->lock())
            continue;
        tags.append(entry.value());
        note->setTags({});
        if (notesTableView)
            notesTableView->reloadRow(note);
    }
    // Tags that other notes still carry stay.
    if (sidebarOutlineView)
        sidebarOutlineView->removeTags(tags);

    if (notesTableView && notesTableView->window() == m_view->window())
        notesTableView->setFocus(Qt::OtherFocusReason);
}
