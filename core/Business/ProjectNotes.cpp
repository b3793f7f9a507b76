// The registry's notes that live in a folder.
#include "core/Business/Project.h"

#include "core/Business/Note.h"
#include "core/Business/Storage.h"

// Folders are matched by path, not by object, so notes held by another Project for the same folder
// are included.
QList<std::shared_ptr<Note>> Project::getNotes() const {
    const QString path = url.path();
    QList<std::shared_ptr<Note>> result;
    for (const auto &note : Storage::shared().noteList())
        if (note->project() && note->project()->url.path() == path)
            result.append(note);
    return result;
}

// Counts notes that show the image, leaving out excluding; a null excluding leaves out none.
int Project::countNotes(const QUrl &contains, const Note *excluding) const {
    const QString path = contains.path();
    int count = 0;
    for (const auto &note : getNotes()) {
        if (note.get() == excluding)
            continue;
        const auto images = note->imageUrl();
        if (!images)
            continue;
        for (const QUrl &image : *images) {
            if (image.path() == path) {
                ++count;
                // A note showing the image twice still counts once.
                break;
            }
        }
    }
    return count;
}
