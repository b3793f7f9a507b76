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

#include <QApplication>

#include <utility>

void ViewController::restoreMainWindowNote() {
    // Before any window shows them: notes unlocked when the last run restarted come back unlocked.
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->unLockHandedOverNotes();
    m_windowsToOpen = restoreMainWindow(WindowStateFile::read(WindowStateFile::path()), &m_mainWindowWasKey);
}

void ViewController::restoreOpenedWindows() {
    m_windowsAwaitingNotes =
        restoreNoteWindows(std::exchange(m_windowsToOpen, {}), std::exchange(m_mainWindowWasKey, false));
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
        bool mainWindowIsKey = false;
        const QList<WindowStateFile::Entry> rest = self->restoreMainWindow(entries, &mainWindowIsKey);
        self->m_windowsAwaitingNotes = self->restoreNoteWindows(rest, mainWindowIsKey);
    });
}

QList<WindowStateFile::Entry> ViewController::restoreMainWindow(const QList<WindowStateFile::Entry> &entries,
                                                               bool *isKey) {
    QList<WindowStateFile::Entry> rest;
    // The main window's entry comes last in the file and is handled first.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (!entry->main)
            continue;
        const std::shared_ptr<Note> note = storage.getBy(entry->url, false);
        if (!note) {
            rest.append(*entry);
            continue;
        }
        editor->changePreviewState(entry->preview);
        if (entry->key)
            *isKey = true;
        const std::optional<int> row = notesTableView->getIndex(note);
        if (!row)
            continue;
        note->setPreviewState(editor->isPreviewEnabled());
        notesTableView->saveNavigationHistory(note);
        // At once, so that the list shows with its note selected and the editor filled: a key
        // typed as soon as the rows show neither waits for the note nor loses the focus to it.
        notesTableView->selectRowIndexes({*row}, false);
        notesTableView->scrollTo(notesTableView->model()->index(*row, 0));
        editor->setFocus(Qt::OtherFocusReason);
        editor->loadSelectedRange(true);
    }
    for (const WindowStateFile::Entry &entry : entries) {
        if (!entry.main)
            rest.append(entry);
    }
    return rest;
}

QList<WindowStateFile::Entry> ViewController::restoreNoteWindows(const QList<WindowStateFile::Entry> &entries,
                                                                bool mainWindowIsKey) {
    QList<WindowStateFile::Entry> awaiting;
    QWidget *key = mainWindowIsKey ? m_view->window() : nullptr;
    // Each note window comes to the front as it opens: backmost first, so they stack as they were.
    for (const WindowStateFile::Entry &entry : entries) {
        // A main window's entry here waits for its note.
        if (entry.main) {
            awaiting.append(entry);
            continue;
        }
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
