// Undoing a delete: the files come back from the trash.
#include "app/View/NotesTableView.h"

#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "platform/Log.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

QList<QUrl> NotesTableView::unDelete(const QHash<QUrl, QUrl> &moved) {
    Storage &storage = Storage::shared();
    QList<QUrl> restored;
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        const QUrl &former = it.key();
        const QUrl &current = it.value();
        std::shared_ptr<Note> note = storage.getBy(current, false);
        if (!note)
            note = storage.importNote(current);
        if (note) {
            if (const auto folder = storage.getProjectByNote(former))
                note->moveImages(folder);
            storage.removeBy(note);
        }
        // The watcher registers the note again once its file is back.
        if (!QDir().rename(current.toLocalFile(), former.toLocalFile())) {
            Log::line(QStringLiteral("Undelete failed: ") + current.toLocalFile());
            continue;
        }
        restored.append(former);
    }
    return restored;
}
