// Bringing the registry, filled from the caches at start-up, in line with the disk.
#include "core/Business/Storage.h"

#include "core/BackgroundPause.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/ForEachInOrder.h"
#include "core/Operation.h"
#include "core/Extensions/ExistsAt.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/DirectoryEntries.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>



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
    // Without caches every note of the library is listed here: the folders are read side by
    // side, and each folder's notes are registered in the folders' order as soon as they are read.
    // Both wait between folders while a search keystroke is answered.
    const QList<std::shared_ptr<Project>> &added = diff.added;
    forEachInOrder(
        loadingThreads(), added.size(),
        [&added](qsizetype at) {
            BackgroundPause::yield();
            return added.at(at)->readNotes(false);
        },
        [&](qsizetype at, Project::NotesRead read) {
            BackgroundPause::yield();
            diff.addedNotes.append(added.at(at)->loadNotes(std::move(read), false));
        });
    for (const auto &project : diff.removed)
        diff.removedNotes.append(getNotesBy(*project));
    return diff;
}

void Storage::loadNotesContent(const Operation *operation) {
    // In parts, the search index taking in each part before the next is read: a keystroke while
    // the notes are read then copies the notes read since, not all of them.
    constexpr qsizetype part = 1000;
    const QList<std::shared_ptr<Note>> notes = noteList();
    for (qsizetype from = 0; from < notes.size(); from += part) {
        // The index's copy holds the search's lock while it takes in the part just read.
        BackgroundPause::yield();
        if (operation && operation->isCancelled())
            return;
        refreshSearchIndex();
        readNotes(notes.mid(from, part), {}, operation);
    }
}

QList<NotesDiff> Storage::checkNotesCacheDiffs(bool isGit, const Operation *operation) {
    const QList<std::shared_ptr<Project>> folders = getProjects();
    QList<Project::PendingNotesDiff> pending;
    QList<std::shared_ptr<Note>> toLoad;
    QList<std::shared_ptr<Note>> toReload;
    for (const auto &folder : folders) {
        // Each folder lists and stats its files: a search keystroke answered meanwhile goes first.
        BackgroundPause::yield();
        if (operation && operation->isCancelled())
            return {};
        pending.append(folder->beginNotesCacheDiff(isGit));
        toLoad.append(pending.last().toLoad);
        toReload.append(pending.last().toReload);
    }
    // One pass over every folder's notes keeps all the loading threads busy to the end.
    readNotes(toLoad, toReload, operation);
    if (operation && operation->isCancelled())
        return {};
    QList<NotesDiff> diffs;
    for (qsizetype i = 0; i < folders.size(); ++i)
        diffs.append(folders.at(i)->reportNotesCacheDiff(std::move(pending[i])));
    return diffs;
}

void Storage::readNotes(const QList<std::shared_ptr<Note>> &loaded, const QList<std::shared_ptr<Note>> &reloaded,
                        const Operation *operation) {
    struct Read {
        Note *note;
        bool again;
    };
    // A note named twice is read once: two threads never read one note.
    std::vector<Read> reads;
    reads.reserve(size_t(loaded.size() + reloaded.size()));
    QSet<const Note *> seen;
    seen.reserve(loaded.size() + reloaded.size());
    for (const auto *list : {&loaded, &reloaded}) {
        for (const auto &note : *list) {
            if (!seen.contains(note.get())) {
                seen.insert(note.get());
                reads.push_back({note.get(), list == &reloaded});
            }
        }
    }
    const auto read = [operation](const Read &each) {
        BackgroundPause::yield();
        if (operation && operation->isCancelled())
            return;
        if (each.again)
            each.note->forceLoad(false, true);
        else
            each.note->loadIfChanged(true);
    };
    if (noteReadingThreadCount() <= 1 || reads.size() < 2) {
        std::for_each(reads.begin(), reads.end(), read);
        return;
    }
    QtConcurrent::blockingMap(&loadingThreads(), reads, read);
}

std::shared_ptr<Note> Storage::importNote(const QUrl &url) {
    if (!existsFollowingLinks(url.toLocalFile()))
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
    noteListChangedLocked();
    notes.removeIf([&](const std::shared_ptr<Note> &note) {
        if (!gone.contains(note.get()))
            return false;
        noteIndex.remove(note.get());
        return true;
    });
}
