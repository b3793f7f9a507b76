// Undoing a delete: the files come back from the trash.
#include "app/View/NotesTableView.h"

#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "platform/FileMove.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

QList<QUrl> NotesTableView::unDelete(const QHash<QUrl, QUrl> &moved) {
    Storage &storage = Storage::shared();
    QList<QUrl> restored;
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        const QUrl &former = it.key();
        const QUrl &current = it.value();
        // Letter case counts: "Idea.md" and "idea.md" are two notes here.
        std::shared_ptr<Note> note = storage.getBy(current, true);
        if (!note)
            note = storage.importNote(current);
        // The text names the attachments; it is read while the file is still where it was.
        if (note && note->container() == NoteContainer::none && !note->isLoaded())
            note->forceReload();
        try {
            // Never over a file that stands at the old place now.
            FileMove::moveItem(current.toLocalFile(), former.toLocalFile());
        } catch (const PosixError &error) {
            Log::line(QStringLiteral("Undelete failed: ") + current.toLocalFile() + QStringLiteral(": ")
                      + error.localizedDescription());
            continue;
        }
        // Only a note whose file arrived takes its attachments along and leaves the registry;
        // the watcher or the caller registers it again at the old place.
        if (note) {
            note->setUrl(former);
            if (const auto folder = storage.getProjectByNote(former))
                note->moveImages(folder);
            storage.removeBy(note);
        }
        restored.append(former);
    }
    return restored;
}
