// Bringing a folder that started from its caches back in line with the disk.
#include "core/Business/Project.h"

#include "core/Business/DirectoryScan.h"
#include "core/Business/FolderDepthOrder.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace {
// First note per URL wins.
QHash<QUrl, std::shared_ptr<Note>> byUrl(const QList<std::shared_ptr<Note>> &notes) {
    QHash<QUrl, std::shared_ptr<Note>> index;
    index.reserve(notes.size());
    for (const auto &note : notes)
        if (!index.contains(note->url()))
            index.insert(note->url(), note);
    return index;
}

// Tells missing from unreadable: ENOENT and ENOTDIR mean the path does not exist, while a refusal
// such as EACCES gives false.
bool isGone(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool isAtOrBelow(const QString &path, const QString &folder) {
    // The added slash keeps a sibling out: /n/ab starts with /n/a but not with /n/a/.
    return path == folder || path.startsWith(folder + u'/');
}
}

// First step of the reconciliation. Vanished notes leave the registry here; new ones are just
// collected, to be read by Storage::readNotes and registered by finishNotesCacheDiff.
Project::PendingNotesDiff Project::compareNotesWithDisk() {
    PendingNotesDiff pending;
    pending.compared = true;
    const QList<std::shared_ptr<Note>> memory = storage.getNotesBy(*this);
    QList<std::shared_ptr<Note>> disk;
    try {
        // If the folder is gone, disk stays empty after the catch and every note in memory ends up
        // in removed.
        disk = fetchNotes();
    } catch (const PosixError &error) {
        // A folder that is gone has lost its notes; one that cannot be read has not: its notes
        // stay and so does its cache on the disk.
        if (error.code() != ENOENT && error.code() != ENOTDIR) {
            Log::line(QStringLiteral("Folder listing error: ") + url.toLocalFile() + QStringLiteral(": ") +
                      error.localizedDescription());
            // Tells finishNotesCacheDiff to report nothing and to leave the cache flag as it is.
            pending.listed = false;
            return pending;
        }
    }
    const auto memoryByUrl = byUrl(memory);
    const auto diskByUrl = byUrl(disk);

    NotesDiff &diff = pending.diff;
    QSet<QUrl> seen;
    for (const auto &note : memory) {
        // Several notes may share a URL; one entry per URL goes into the diff, the first in the
        // list.
        if (seen.contains(note->url()))
            continue;
        seen.insert(note->url());
        if (!diskByUrl.contains(note->url()))
            diff.removed.append(memoryByUrl.value(note->url()));
    }
    storage.removeBy(diff.removed);

    // The same set now guards the other direction, so it must start empty.
    seen.clear();
    for (const auto &note : disk) {
        if (seen.contains(note->url()) || memoryByUrl.contains(note->url()))
            continue;
        seen.insert(note->url());
        diff.added.append(diskByUrl.value(note->url()));
    }
    // Not registered yet: nobody else sees them while they are read.
    pending.toLoad = diff.added;

    for (const auto &note : memory) {
        const auto found = diskByUrl.constFind(note->url());
        if (found == diskByUrl.cend())
            continue;
        // Any difference in the date counts, an older one too, as when a file is restored from a
        // copy.
        if (note->modifiedLocalAt() != (*found)->modifiedLocalAt()) {
            // The note from memory is reloaded, not replaced by its twin from the disk, so
            // references to it stay valid.
            pending.toReload.append(note);
            diff.modified.append(note);
        }
    }
    return pending;
}

// Compares after git work or when the notes came from a cache. Otherwise the registered notes are
// just queued for reading and the diff stays empty.
Project::PendingNotesDiff Project::beginNotesCacheDiff(bool isGit) {
    if (isGit || isNeededCacheValidation)
        return compareNotesWithDisk();
    PendingNotesDiff pending;
    pending.toLoad = storage.getNotesBy(*this);
    return pending;
}

// Last step, after the notes in pending have been read: registers the added ones and allows the
// cache to be saved. A failed listing stops before both.
NotesDiff Project::finishNotesCacheDiff(PendingNotesDiff pending) {
    if (!pending.listed)
        return {};
    if (!pending.compared) {
        isReadyForCacheSaving = true;
        return {};
    }
    NotesDiff diff = std::move(pending.diff);
    // Registered before the two calls below, because they look the notes up in storage and would
    // miss the new ones.
    storage.add(diff.added);
    if (!diff.added.isEmpty()) {
        loadNotesPreview();
        (void)loadWebAPI();
    }
    isReadyForCacheSaving = true;
    return diff;
}

// Compares whatever the flags say, and writes no summary to the log.
NotesDiff Project::checkFSAndMemoryDiff() {
    PendingNotesDiff pending = compareNotesWithDisk();
    Storage::readNotes(pending.toLoad, pending.toReload);
    return finishNotesCacheDiff(std::move(pending));
}

// Runs begin, read and report in that order; the reading must come before the new notes are
// registered.
NotesDiff Project::checkNotesCacheDiff(bool isGit) {
    PendingNotesDiff pending = beginNotesCacheDiff(isGit);
    Storage::readNotes(pending.toLoad, pending.toReload);
    return reportNotesCacheDiff(std::move(pending));
}

NotesDiff Project::reportNotesCacheDiff(PendingNotesDiff pending) {
    // Copied out first, because pending is moved from on the next line.
    const bool compared = pending.compared;
    NotesDiff diff = finishNotesCacheDiff(std::move(pending));
    if (compared)
        Log::line(QStringLiteral("Cache diff found: removed - ") + QString::number(diff.removed.size()) +
                  QStringLiteral(", added - ") + QString::number(diff.added.size()) + QStringLiteral(", modified - ") +
                  QString::number(diff.modified.size()) + QStringLiteral(", lbl: ") + label);
    return diff;
}

// Compares the child folders in memory with a scan of the disk. It changes no registry: the caller
// gets the removed and the newly made Project objects.
FoldersDiff Project::getProjectsFSAndMemoryDiff() {
    const QList<std::shared_ptr<Project>> memory = getChildProjects();
    const auto scan = DirectoryScan::run(url, UserDefaultsManagement::maxChildDirs(), UserDefaultsManagement::trashURL());
    // A folder that cannot be listed tells nothing about what is below it; one that is gone
    // holds nothing any more.
    if (!scan && !isGone(url.toLocalFile()))
        return {};
    const QList<QUrl> accepted = scan ? scan->accepted : QList<QUrl>{};
    const QStringList unreadable = scan ? scan->unreadable : QStringList{};
    const QSet<QUrl> onDisk(accepted.cbegin(), accepted.cend());

    FoldersDiff diff;
    QSet<QUrl> inMemory;
    for (const auto &folder : memory) {
        if (inMemory.contains(folder->url))
            continue;
        inMemory.insert(folder->url);
        if (onDisk.contains(folder->url))
            continue;
        const QString path = folder->url.toLocalFile();
        // A folder missing from the scan may just be hidden by an unreadable parent. With /n/a
        // unreadable, /n/a/b is kept, while a missing /n/ab is reported as removed.
        const bool unknown = std::any_of(unreadable.cbegin(), unreadable.cend(),
                                         [&](const QString &unreadable) { return isAtOrBelow(path, unreadable); });
        if (!unknown)
            diff.removed.append(folder);
    }
    QSet<QUrl> made;
    for (const QUrl &directory : accepted) {
        if (inMemory.contains(directory) || made.contains(directory))
            continue;
        made.insert(directory);
        diff.added.append(std::make_shared<Project>(directory));
    }
    // Removals list children before their parents and additions parents before their children, so
    // neither is handled while its parent is absent.
    diff.removed = deepestFirst(diff.removed);
    diff.added = shallowestFirst(diff.added);
    return diff;
}

// Reads the folder's notes as first loads; the empty second list means none is reloaded.
void Project::loadNotesContent() {
    Storage::readNotes(getNotes(), {});
}

void Project::saveNotesPreview() {
    QStringList names;
    // Previews are stored by note name, which is what loadNotesPreview looks up.
    for (const auto &note : getNotes()) {
        if (note->previewState())
            names.append(note->name());
    }
    settings.notesPreview = names;
    saveSettings();
}

// Sets the state both ways: a note whose name is not in the stored list has its preview turned
// off.
void Project::loadNotesPreview() {
    const QSet<QString> previewed(settings.notesPreview.cbegin(), settings.notesPreview.cend());
    for (const auto &note : storage.getNotesBy(*this))
        note->setPreviewState(previewed.contains(note->name()));
}

// Replaces the stored map as a whole, so a note without an id disappears from it and loadWebAPI
// will clear such a note.
void Project::saveWebAPI() {
    QMap<QString, QString> ids;
    for (const auto &note : getNotes()) {
        if (const auto id = note->apiId())
            ids.insert(note->name(), *id);
    }
    settings.notesAPI = ids;
    saveSettings();
}

// Brings the notes' ids in line with the stored map and returns those given an id and those that
// lost one. Nothing is returned when no map was ever stored, and the notes keep their ids.
std::optional<std::pair<QList<std::shared_ptr<Note>>, QList<std::shared_ptr<Note>>>> Project::loadWebAPI() {
    if (!settings.notesAPI)
        return std::nullopt;
    const QMap<QString, QString> &ids = *settings.notesAPI;
    QList<std::shared_ptr<Note>> given;
    QList<std::shared_ptr<Note>> cleared;
    for (const auto &note : storage.getNotesBy(*this)) {
        const auto found = ids.constFind(note->name());
        // Only a presence on one side leads to a change; a note with an id on both sides is left
        // alone.
        if (note->apiId() && found == ids.cend()) {
            note->setApiId(std::nullopt);
            cleared.append(note);
        } else if (!note->apiId() && found != ids.cend()) {
            note->setApiId(*found);
            given.append(note);
        }
    }
    return std::pair{given, cleared};
}
