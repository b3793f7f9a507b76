// Bringing the registry, filled from the caches at start-up, in line with the disk.
#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Operation.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/DirectoryEntries.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

namespace {
bool existsAt(const QString &path, bool *isDirectory = nullptr) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(status.st_mode);
    return true;
}
}

LibraryDiff Storage::getProjectDiffs() {
    LibraryDiff diff;
    QList<std::shared_ptr<Project>> roots;
    if (const auto main = getDefault())
        roots.append(main);
    for (const auto &project : getProjects()) {
        if (project->isBookmark)
            roots.append(project);
    }
    for (const auto &root : roots) {
        FoldersDiff folders = root->getProjectsFSAndMemoryDiff();
        diff.removed.append(folders.removed);
        diff.added.append(folders.added);
    }
    for (const auto &project : diff.added)
        insertProject(project);
    loadProjectRelations();
    saveCachedTree();
    for (const auto &project : diff.added)
        diff.addedNotes.append(project->loadNotes(false));
    for (const auto &project : diff.removed)
        diff.removedNotes.append(getNotesBy(*project));
    return diff;
}

void Storage::loadNotesContent(const Operation *operation) {
    for (const auto &note : noteList()) {
        if (operation && operation->isCancelled())
            return;
        note->load(true);
    }
}

std::shared_ptr<Note> Storage::importNote(const QUrl &url) {
    if (!existsAt(url.toLocalFile()))
        return nullptr;
    if (getBy(url))
        return nullptr;
    const auto folder = getProjectByNote(url);
    if (!folder)
        return nullptr;
    auto note = std::make_shared<Note>(url, folder);
    // The event that brings the bundle's text file imports it.
    if (note->isTextBundle() && !note->isFullLoadedTextBundle())
        return nullptr;
    note->load(true);
    note->loadModifiedLocalAt();
    note->loadCreationDate();
    add(note);
    Log::line(QStringLiteral("FSWatcher import note: \"") + note->name() + u'"');
    return note;
}


bool Storage::containsTextFiles(const QStringList &names) const {
    for (const QString &name : names) {
        if (allowedExtensions.contains(pathExtension(QUrl::fromLocalFile(name)).toLower()))
            return true;
    }
    return false;
}

void Storage::removeBy(const QList<std::shared_ptr<Note>> &removed) {
    if (removed.isEmpty())
        return;
    QSet<const Note *> gone;
    gone.reserve(removed.size());
    for (const auto &note : removed)
        gone.insert(note.get());
    const std::lock_guard lock(noteListLock);
    ++notesRevision;
    notes.removeIf([&](const std::shared_ptr<Note> &note) {
        if (!gone.contains(note.get()))
            return false;
        noteIndex.remove(note.get());
        return true;
    });
}
