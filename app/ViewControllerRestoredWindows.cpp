// The note windows and the main editor's note of the last run, opened again at start-up.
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

void ViewController::restoreOpenedWindows() {
    // Before any window shows them: notes unlocked when the last run restarted come back unlocked.
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->unLockHandedOverNotes();
    const QList<WindowStateFile::Entry> entries = WindowStateFile::read(WindowStateFile::path());
    QWidget *key = nullptr;
    // The main window's entry comes last in the file and is handled first.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        const std::shared_ptr<Note> note = entry->main ? storage.getBy(entry->url, false) : nullptr;
        if (!note)
            continue;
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
        const std::shared_ptr<Note> note = entry.main ? nullptr : storage.getBy(entry.url, false);
        if (!note)
            continue;
        openInNewWindow(note, entry.frame, entry.preview);
        const auto *opened = qobject_cast<NoteViewController *>(AppDelegate::noteWindows.value(0).data());
        if (entry.key && !key && opened)
            key = opened->window();
    }
    if (key) {
        key->raise();
        key->activateWindow();
    }
}
