// The note windows and the main editor's note of the last run, opened again at start-up.
#include "app/ViewController.h"

#include "app/Helpers/WindowStateFile.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/MainQueue.h"

#include <QApplication>

void ViewController::restoreOpenedWindows() {
    const QList<WindowStateFile::Entry> entries = WindowStateFile::read(WindowStateFile::path());
    bool activateMain = false;
    // The main window's entry comes last in the file and is handled first.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        const std::shared_ptr<Note> note = storage.getBy(entry->url, false);
        if (!note)
            continue;
        if (!entry->main) {
            openInNewWindow(note, entry->frame, entry->preview);
            continue;
        }
        editor->changePreviewState(entry->preview);
        activateMain = activateMain || entry->key;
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
    if (activateMain) {
        QWidget *window = m_view->window();
        window->raise();
        window->activateWindow();
    }
}
