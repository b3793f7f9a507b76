/*
 * Finds notes by title, file name, path ending or state by scanning the list, and by folder
 * through the index. The scans work on the list noteList() returns, so their tests run after its
 * lock is released, and results keep the list's order. A search for one note gives the first match
 * or null; a search for several gives an empty list when nothing fits.
 */
#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"

#include <algorithm>

namespace {
// The list may be a temporary, as it lives until the call ends; the returned shared pointer is a
// copy that keeps the note alive afterwards.
template <typename Test>
std::shared_ptr<Note> firstOf(const QList<std::shared_ptr<Note>> &notes, Test test) {
    const auto found = std::find_if(notes.cbegin(), notes.cend(), [&](const auto &note) { return test(*note); });
    return found == notes.cend() ? nullptr : *found;
}

template <typename Test>
QList<std::shared_ptr<Note>> allOf(const QList<std::shared_ptr<Note>> &notes, Test test) {
    QList<std::shared_ptr<Note>> result;
    for (const auto &note : notes) {
        if (test(*note))
            result.append(note);
    }
    return result;
}
}

std::shared_ptr<Note> Storage::getByName(const QString &name) const {
    return firstOf(noteList(), [&](const Note &note) { return note.name() == name; });
}

// Case is ignored and trashed notes are skipped. A null exclude rules out no note, since no note
// has a null address.
std::shared_ptr<Note> Storage::getByTitle(const QString &title, const Note *exclude) const {
    const QString wanted = title.toLower();
    return firstOf(noteList(), [&](const Note &note) {
        return &note != exclude && !note.isTrash() && note.title().toLower() == wanted;
    });
}

std::shared_ptr<Note> Storage::getByFileName(const QString &fileName, const Note *exclude) const {
    const QString wanted = fileName.toLower();
    return firstOf(noteList(), [&](const Note &note) {
        return &note != exclude && !note.isTrash() && note.fileName().toLower() == wanted;
    });
}

std::shared_ptr<Note> Storage::getByTitleOrName(const QString &titleOrName) const {
    // A file name match wins even when a note earlier in the list has this text as its title.
    if (auto found = getByFileName(titleOrName))
        return found;
    return getByTitle(titleOrName);
}

QList<std::shared_ptr<Note>> Storage::getByStartWith(const QString &startWith) const {
    const QString wanted = startWith.toLower();
    return allOf(noteList(), [&](const Note &note) { return note.title().toLower().startsWith(wanted); });
}

QList<std::shared_ptr<Note>> Storage::getByContains(const QString &contains) const {
    return allOf(noteList(), [&](const Note &note) {
        // Trash is judged by the folder's flag here, and a note without a folder is left out.
        const auto folder = note.project();
        return folder && !folder->isTrash && note.title().contains(contains, Qt::CaseInsensitive);
    });
}

std::shared_ptr<Note> Storage::getByUrl(const QString &endsWith) const {
    // The path is compared decoded and with case: "/a b.md" matches where "/a%20b.md" does not.
    return firstOf(noteList(), [&](const Note &note) { return note.url().path(QUrl::FullyDecoded).endsWith(endsWith); });
}

QList<std::shared_ptr<Note>> Storage::getNotesBy(const Project &project) const {
    const std::lock_guard lock(noteListLock);
    const QList<Note *> found = noteIndex.byFolder(notes, project.url);
    QList<std::shared_ptr<Note>> result;
    result.reserve(found.size());
    // The index gives raw pointers, so they are turned into shared ones while the lock still keeps
    // the list from dropping its notes.
    for (Note *note : found)
        result.append(note->shared_from_this());
    return result;
}

QList<std::shared_ptr<Note>> Storage::getPinned() const {
    return allOf(noteList(), [](const Note &note) { return note.isPinned(); });
}

QList<std::shared_ptr<Note>> Storage::getAllTrash() const {
    return allOf(noteList(), [](const Note &note) { return note.isTrash(); });
}
