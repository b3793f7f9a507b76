// The note windows and the main editor's note of the last run, opened again at start-up; those
// whose notes were not in the first list once every folder has been read.
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/WindowStateFile.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/MainQueue.h"

#include <QApplication>

#include <utility>

void ViewController::restoreOpenedWindows() {
    // Before any window shows them: notes unlocked when the last run restarted come back unlocked.
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->unLockHandedOverNotes();
    m_windowsAwaitingNotes = restoreWindows(WindowStateFile::read(WindowStateFile::path()));
}

void ViewController::restoreWindowsOfReadFolders() {
    if (m_windowsAwaitingNotes.isEmpty())
        return;
    // In a list built from every folder: one built before, still on its way, would drop the row.
    updateTable([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || self->m_terminating)
            return;
        QList<WindowStateFile::Entry> entries = std::exchange(self->m_windowsAwaitingNotes, {});
        // A note chosen since the first list stays in the main window.
        if (self->editor->note || self->notesTableView->getSelectedNotes())
            entries.removeIf([](const WindowStateFile::Entry &entry) { return entry.main; });
        self->restoreWindows(entries);
    });
}

QList<WindowStateFile::Entry> ViewController::restoreWindows(const QList<WindowStateFile::Entry> &entries) {
    QList<WindowStateFile::Entry> awaiting;
    QWidget *key = nullptr;
    // The main window's entry comes last in the file and is handled first.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (!entry->main)
            continue;
        const std::shared_ptr<Note> note = storage.getBy(entry->url, false);
        if (!note) {
            awaiting.append(*entry);
            continue;
        }
        editor->changePreviewState(entry->preview);
        if (entry->key && !key)
            key = m_view->window();
        const std::optional<int> row = notesTableView->getIndex(note);
        if (!row)
            continue;
        note->setPreviewState(editor->isPreviewEnabled());
        notesTableView->saveNavigationHistory(note);
        notesTableView->selectRow(*row);
        // After the list has selected the row and filled the editor.
        MainQueue::async([weak = weak_from_this()] {
            const auto self = weak.lock();
            if (!self || !self->editor)
                return;
            self->editor->setFocus(Qt::OtherFocusReason);
            self->editor->loadSelectedRange(true);
        });
    }
    // Each note window comes to the front as it opens: backmost first, so they stack as they were.
    for (const WindowStateFile::Entry &entry : entries) {
        if (entry.main)
            continue;
        const std::shared_ptr<Note> note = storage.getBy(entry.url, false);
        if (!note) {
            awaiting.append(entry);
            continue;
        }
        openInNewWindow(note, entry.frame, entry.preview);
        const auto *opened = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.value(0).data());
        if (entry.key && !key && opened)
            key = opened->window();
    }
    if (key) {
        key->raise();
        key->activateWindow();
    }
    return awaiting;
}
