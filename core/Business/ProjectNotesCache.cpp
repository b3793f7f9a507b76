/*
 * Keeps a folder's note records in a cache file, so that a start can register notes without
 * listing the disk. Loading runs in two steps: readNotes gathers notes from the cache or the disk,
 * then loadNotes registers them and sets whether they must be compared with the disk later. Saving
 * waits for isReadyForCacheSaving. Writers replace the file as a whole, and an unreadable cache
 * counts as none.
 */
#include "core/Business/Project.h"

#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/DecodingError.h"
#include "core/Extensions/StringDigests.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

// The notes cache of a folder.

std::optional<QUrl> Project::getCacheURL() const {
    const auto folder = Storage::getCacheDir();
    if (!folder)
        return std::nullopt;
    // The name is a digest of the folder's path, so folders with equal labels get separate caches
    // and a moved folder looks for another file.
    return appendingPathComponent(*folder, md5(folderPath()) + QStringLiteral(".cache"));
}

void Project::saveCache() const {
    // A cache that was never compared with the disk must not replace a good one.
    if (!isReadyForCacheSaving)
        return;
    const auto cacheUrl = getCacheURL();
    if (!cacheUrl)
        return;

    // One record per path; a later note of the list replaces an earlier one.
    QList<std::shared_ptr<Note>> notes;
    // Maps a path to its position in notes. For a.md, b.md and a second a.md, the last one takes
    // position 0 and the list stays two long.
    QHash<QString, qsizetype> indexByPath;
    for (const auto &note : storage.noteList()) {
        const auto project = note->project();
        // An unlocked note is kept too, as a locked one: its record carries no text.
        if (!project || project->url != url)
            continue;
        // Paths are compared fully decoded here and in replaceCacheRecord, so different escaping
        // of one path does not make two records.
        const QString path = note->url().path(QUrl::FullyDecoded);
        if (const auto found = indexByPath.constFind(path); found != indexByPath.cend()) {
            notes[*found] = note;
        } else {
            indexByPath.insert(path, notes.size());
            notes.append(note);
        }
    }
    QList<NoteMeta> records;
    for (const auto &note : notes) {
        if (note->isValidForCaching())
            records.append(note->getMeta());
    }

    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure at any of
    // the three steps leaves the earlier cache whole.
    QSaveFile file(cacheUrl->toLocalFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(NoteMeta::encode(records)) < 0 || !file.commit()) {
        Log::line(QStringLiteral("Serialization error."));
        return;
    }
    Log::line(QStringLiteral("Cache saved for: ") + label);
}

// Changes one record in the file itself, without going through the registry. With no cache, or one
// that cannot be decoded, the file is left alone.
void Project::replaceCacheRecord(const QUrl &formerUrl, const NoteMeta &record) const {
    const auto cacheUrl = getCacheURL();
    if (!cacheUrl)
        return;
    QFile in(cacheUrl->toLocalFile());
    if (!in.open(QIODevice::ReadOnly))
        return;
    QList<NoteMeta> records;
    try {
        records = NoteMeta::decode(in.readAll());
    } catch (const DecodingError &error) {
        Log::line(error.localizedDescription());
        return;
    }
    in.close();
    const QString former = formerUrl.path(QUrl::FullyDecoded);
    const QString current = record.url.path(QUrl::FullyDecoded);
    // Both paths are cleared: after a rename from a.md to b.md, an old record for b.md would
    // otherwise stand beside the new one.
    records.removeIf([&](const NoteMeta &meta) {
        const QString path = meta.url.path(QUrl::FullyDecoded);
        return path == former || path == current;
    });
    records.append(record);
    QSaveFile file(cacheUrl->toLocalFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(NoteMeta::encode(records)) < 0 || !file.commit())
        Log::line(QStringLiteral("Serialization error."));
}

void Project::removeCache() const {
    const auto cacheUrl = getCacheURL();
    if (!cacheUrl)
        return;
    QFile file(cacheUrl->toLocalFile());
    if (!file.exists())
        return;
    if (file.remove())
        Log::line(QStringLiteral("Cache removed successfully at: ") + file.fileName());
    else
        Log::line(QStringLiteral("Cache removing error: ") + file.errorString());
}

std::optional<QList<NoteMeta>> Project::loadCache() const {
    // The title rule changed in this run: no cache is trusted.
    if (UserDefaultsManagement::skipNoteCacheOnce())
        return std::nullopt;
    const auto cacheUrl = getCacheURL();
    if (!cacheUrl)
        return std::nullopt;
    QFile file(cacheUrl->toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A damaged cache gives the same result as a missing one, which lets readNotes fall back to
    // the disk.
    try {
        return NoteMeta::decode(file.readAll());
    } catch (const DecodingError &error) {
        Log::line(error.localizedDescription());
        return std::nullopt;
    }
}

// Nothing means there is no usable cache; an empty list means a valid cache with no notes, which
// still counts as a cache in readNotes.
std::optional<QList<std::shared_ptr<Note>>> Project::notesFromCache() {
    const auto records = loadCache();
    if (!records)
        return std::nullopt;
    const auto self = shared_from_this();
    QList<std::shared_ptr<Note>> notes;
    notes.reserve(records->size());
    for (const NoteMeta &meta : *records)
        notes.append(std::make_shared<Note>(meta, self));
    return notes;
}

// Both steps in one call, for a caller that need not separate the reading from the registering.
QList<std::shared_ptr<Note>> Project::loadNotes(bool cacheOnly) {
    return loadNotes(readNotes(cacheOnly), cacheOnly);
}

// Gathers without registering. The disk is listed only when there is no cache and cacheOnly is
// false.
Project::NotesRead Project::readNotes(bool cacheOnly) {
    NotesRead read{notesFromCache(), {}, std::nullopt};
    if (read.cached || cacheOnly)
        return read;
    try {
        read.fetched = fetchNotes();
    } catch (const PosixError &error) {
        // The error travels in the result, so that loadNotes can tell a failed listing from an
        // empty folder.
        read.listingError = error.localizedDescription();
    }
    return read;
}

QList<std::shared_ptr<Note>> Project::loadNotes(NotesRead read, bool cacheOnly) {
    QList<std::shared_ptr<Note>> notes;
    if (read.cached) {
        notes = std::move(*read.cached);
        Log::line(QStringLiteral("From cache: ") + QString::number(notes.size()));
        // Cached records may be older than the files; this flag makes beginNotesCacheDiff compare
        // them with the disk.
        isNeededCacheValidation = true;
    } else if (cacheOnly) {
        // Nothing is registered yet, so the later comparison is what finds the folder's files.
        isNeededCacheValidation = true;
        return {};
    } else if (read.listingError) {
        // Not an empty folder: nothing is registered and the cache stays as it is.
        Log::line(QStringLiteral("Folder listing error: ") + folderPath() + QStringLiteral(": ") + *read.listingError);
        return {};
    } else {
        notes = std::move(read.fetched);
        Log::line(QStringLiteral("From disk: ") + QString::number(notes.size()) + QStringLiteral(", lbl: ") + label);
    }
    // Reached with notes from the cache or the disk; the other outcomes have returned above.
    storage.add(notes);
    return notes;
}
