/*
 * Keeps the registry of notes: the list itself and an index that finds its entries by key, path or
 * folder. Both are guarded by noteListLock, and a change to the list is paired with
 * noteListChangedLocked() and an index update under the same lock. Readers get a list from
 * noteList() or a shared pointer from a lookup, so they can work on after the lock is released.
 * The rest decides which files count as notes and locates the cache folder.
 */
#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Business/NoteKeyEpoch.h"
#include "core/Business/Project.h"
#include "core/Business/StorageTables.h"
#include "core/Business/UnsharedCopy.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/Log.h"
#include "platform/StandardFolders.h"

#include <QMimeDatabase>

namespace {
void logDuplicate(const Note &note) {
    Log::line(QStringLiteral("Note already exists: ") + note.name() + QStringLiteral(" (") +
              note.url().toString(QUrl::FullyEncoded) + u')');
}
}

QList<std::shared_ptr<Note>> Storage::noteList() const {
    const std::lock_guard lock(noteListLock);
    return unsharedCopy(notes);
}

void Storage::setNoteList(const QList<std::shared_ptr<Note>> &replacement) {
    const std::lock_guard lock(noteListLock);
    notes = replacement;
    noteListChangedLocked();
    // The index still describes the old list, so it is dropped as a whole rather than updated note
    // by note.
    noteIndex.invalidate();
}

void Storage::add(const std::shared_ptr<Note> &note) {
    const std::lock_guard lock(noteListLock);
    if (contains(*note)) {
        logDuplicate(*note);
        return;
    }
    notes.append(note);
    noteListChangedLocked();
    noteIndex.add(note.get());
}

// The single-note add calls this while it already holds noteListLock, so that lock has to be
// recursive.
bool Storage::contains(const Note &note) const {
    const std::lock_guard lock(noteListLock);
    return noteIndex.containsKey(notes, note);
}

int Storage::getNextId() const {
    const std::lock_guard lock(noteListLock);
    return int(notes.size());
}

void Storage::add(const QList<std::shared_ptr<Note>> &added) {
    const std::lock_guard lock(noteListLock);
    // One lookup per note: loading a folder of n notes costs n, whatever the library holds.
    noteIndex.reserve(notes, notes.size() + added.size());
    for (const auto &note : added) {
        // Testing and indexing happen in one step, so two notes with the same key within one batch
        // are caught too: the first is appended, the second is logged.
        if (!noteIndex.addIfNewKey(notes, note.get())) {
            logDuplicate(*note);
            continue;
        }
        notes.append(note);
        noteListChangedLocked();
    }
}

void Storage::removeBy(const std::shared_ptr<Note> &note) {
    const std::lock_guard lock(noteListLock);
    const qsizetype index = notes.indexOf(note);
    if (index < 0)
        return;
    // The index holds raw pointers, so an entry left behind could outlive its note and be handed
    // out by a later lookup.
    noteIndex.remove(note.get());
    notes.removeAt(index);
    noteListChangedLocked();
}

std::shared_ptr<Note> Storage::getBy(const QUrl &url, bool caseSensitive) const {
    const QString wanted = standardizedPath(url);
    const std::lock_guard lock(noteListLock);
    Note *found = noteIndex.byPath(notes, wanted, caseSensitive);
    return found ? found->shared_from_this() : nullptr;
}

void Storage::indexPaths() const {
    QList<std::shared_ptr<Note>> listed;
    std::uint64_t revision = 0;
    {
        const std::lock_guard lock(noteListLock);
        if (noteIndex.hasPaths())
            return;
        // The copied shared pointers keep the notes alive while their paths are worked out
        // unlocked.
        listed = notes;
        revision = notesRevision;
    }
    // Built without the lock, which the first list and the main thread's lookups take meanwhile;
    // dropped when the notes changed by then.
    const std::uint64_t epoch = noteKeyEpoch();
    NoteRegistryIndex::Paths paths = NoteRegistryIndex::pathsOf(listed);
    // The state is checked again because another thread may have run in between: if the revision
    // was 7 at the copy and is 8 now, or paths are already set, this result is thrown away.
    const std::lock_guard lock(noteListLock);
    if (notesRevision == revision && !noteIndex.hasPaths())
        noteIndex.setPaths(std::move(paths), epoch);
}

bool Storage::isValidNote(const QUrl &url) {
    // The name is tested first, so a file with a known extension is accepted without reading its
    // attributes or type.
    const bool accepted = hasNoteExtension(lastPathComponent(url)) || isValidUTI(url);
    if (!accepted)
        return false;
    const QStringList components = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    // Just the direct parent is tested for a leading dot: "/a/.b/c.txt" is refused, "/.b/a/c.txt"
    // is not. A path with a single component has no parent to test.
    return components.size() < 2 || !components.at(components.size() - 2).startsWith(u'.');
}

bool Storage::hasNoteExtension(const QString &fileName) {
    static const QStringList allowed = StorageTables::allowedExtensions();
    return allowed.contains(nameExtension(fileName));
}

bool Storage::isValidUTI(const QUrl &url) {
    return isValidUTI(url, attributes(url));
}

bool Storage::isValidUTI(const QUrl &url, const std::optional<FileAttributes> &found) {
    // Missing attributes, a directory or a size from 100,000,000 up are refused before the type
    // lookup, which may read the file's content.
    if (!found || found->size > 99'999'999 || found->type == FileAttributes::Type::directory)
        return false;
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(url.toLocalFile());
    // Inheritance lets in text formats derived from plain text, such as Markdown, and not just
    // text/plain itself.
    return type.isValid() && type.inherits(QStringLiteral("text/plain"));
}

std::optional<QUrl> Storage::getCacheDir() {
    const QString folder = StandardFolders::caches();
    // Callers must handle nullopt, which is returned when the folder cannot be ensured.
    if (!StandardFolders::ensure(folder))
        return std::nullopt;
    return QUrl::fromLocalFile(folder);
}
