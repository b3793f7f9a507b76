/*
 * Keeps three lookup tables over the registry's notes: by folder and name, by a hash of the
 * lowercased path, and by folder alone. Each is built from the caller's list when first needed,
 * and built again when its stored epoch differs from noteKeyEpoch(). In between, add, addIfNewKey
 * and remove keep the tables already built in step with the list. The tables hold raw pointers and
 * own nothing, so a note must leave them before it is destroyed. Nothing here locks, so calls must
 * not overlap.
 */
#include "core/Business/NoteRegistryIndex.h"

#include "core/Business/Note.h"
#include "core/Business/NoteKeyEpoch.h"
#include "core/Business/Project.h"

#include <algorithm>

// Notes without a project get an empty URL as their folder, so two of them with the same name
// share a key.
NoteRegistryIndex::Key NoteRegistryIndex::keyOf(const Note &note) {
    const auto folder = note.project();
    return {folder ? folder->url : QUrl(), note.name()};
}

// Decoded, so that it compares with plain path text: "a%20b.md" in the URL is "a b.md" here.
QString NoteRegistryIndex::pathOf(const Note &note) {
    return note.url().path(QUrl::FullyDecoded);
}

void NoteRegistryIndex::ensureKeys(const QList<std::shared_ptr<Note>> &notes) {
    // Read before rebuilding: a change made meanwhile makes the next call rebuild again.
    const std::uint64_t now = noteKeyEpoch();
    if (m_keysValid && m_keysEpoch == now)
        return;
    m_byKey.clear();
    m_byKey.reserve(notes.size());
    // Cleared before the notes are added, because addKey sets it again when it meets a duplicate.
    m_keysShared = false;
    m_keysValid = true;
    m_keysEpoch = now;
    for (const auto &note : notes)
        addKey(note.get());
}

void NoteRegistryIndex::ensurePaths(const QList<std::shared_ptr<Note>> &notes) {
    const std::uint64_t now = noteKeyEpoch();
    if (m_pathsValid && m_pathsEpoch == now)
        return;
    setPaths(pathsOf(notes), now);
}

// Uses no members, so a table can be built apart from the index and handed to setPaths. Different
// paths may share a hash, hence a list per entry, which byPath compares in full.
NoteRegistryIndex::Paths NoteRegistryIndex::pathsOf(const QList<std::shared_ptr<Note>> &notes) {
    Paths paths;
    paths.reserve(notes.size());
    for (const auto &note : notes)
        paths[lowerPathHash(pathOf(*note).toLower())].append(note.get());
    return paths;
}

bool NoteRegistryIndex::hasPaths() const {
    return m_pathsValid && m_pathsEpoch == noteKeyEpoch();
}

// The epoch must have been read before the paths were collected; a later one would hide a change
// made in between.
void NoteRegistryIndex::setPaths(Paths paths, std::uint64_t epoch) {
    m_byLowerPath = std::move(paths);
    m_pathsValid = true;
    m_pathsEpoch = epoch;
}

void NoteRegistryIndex::ensureFolders(const QList<std::shared_ptr<Note>> &notes) {
    const std::uint64_t now = noteKeyEpoch();
    if (m_foldersValid && m_foldersEpoch == now)
        return;
    m_byFolder.clear();
    m_foldersValid = true;
    m_foldersEpoch = now;
    for (const auto &note : notes)
        addToFolder(note.get());
}

void NoteRegistryIndex::addKey(Note *note) {
    // A list set from outside may hold one key twice: the first note keeps it.
    Key key = keyOf(*note);
    if (m_byKey.contains(key))
        m_keysShared = true;
    else
        m_byKey.insert(std::move(key), note);
}

void NoteRegistryIndex::addPath(Note *note) {
    m_byLowerPath[lowerPathHash(pathOf(*note).toLower())].append(note);
}

void NoteRegistryIndex::addToFolder(Note *note) {
    if (const auto folder = note->project())
        m_byFolder[folder->url].append(note);
}

// Tables not built yet are skipped: their first use reads the whole list, this note included if it
// is there by then.
void NoteRegistryIndex::add(Note *note) {
    if (m_keysValid)
        addKey(note);
    if (m_pathsValid)
        addPath(note);
    if (m_foldersValid)
        addToFolder(note);
}

// The note must not be in the list yet: a rebuild would index it first, and it would be refused as
// its own duplicate. After true the caller has to put it in the list, or the next rebuild loses
// it.
bool NoteRegistryIndex::addIfNewKey(const QList<std::shared_ptr<Note>> &notes, Note *note) {
    ensureKeys(notes);
    // Inserts a null entry if the key is new, so one lookup both tests for the key and makes its
    // place.
    Note *&holder = m_byKey[keyOf(*note)];
    if (holder)
        return false;
    holder = note;
    if (m_pathsValid)
        addPath(note);
    if (m_foldersValid)
        addToFolder(note);
    return true;
}

// With a capacity of 100, a count of 80 does nothing, 110 reserves 150 and 200 reserves 200.
void NoteRegistryIndex::reserve(const QList<std::shared_ptr<Note>> &notes, qsizetype count) {
    ensureKeys(notes);
    // Reserving rebuilds the table every time: only grow it, and by at least half.
    if (m_byKey.capacity() < count)
        m_byKey.reserve(std::max(count, m_byKey.capacity() * 3 / 2));
}

void NoteRegistryIndex::remove(const Note *note) {
    if (m_keysValid) {
        // Entries are found by the note's present name, path and folder. A duplicate that does not
        // hold the key must not evict the note that does, hence the pointer comparison.
        const auto found = m_byKey.find(keyOf(*note));
        if (found != m_byKey.end() && found.value() == note) {
            // Another note may share the key: then only a rebuild knows who holds it now.
            if (m_keysShared)
                m_keysValid = false;
            else
                m_byKey.erase(found);
        }
    }
    if (m_pathsValid) {
        const auto found = m_byLowerPath.find(lowerPathHash(pathOf(*note).toLower()));
        if (found != m_byLowerPath.end()) {
            found->removeOne(const_cast<Note *>(note));
            if (found->isEmpty())
                m_byLowerPath.erase(found);
        }
    }
    if (m_foldersValid) {
        if (const auto folder = note->project()) {
            const auto found = m_byFolder.find(folder->url);
            if (found != m_byFolder.end()) {
                found->removeOne(const_cast<Note *>(note));
                if (found->isEmpty())
                    m_byFolder.erase(found);
            }
        }
    }
}

bool NoteRegistryIndex::containsKey(const QList<std::shared_ptr<Note>> &notes, const Note &note) {
    ensureKeys(notes);
    return m_byKey.contains(keyOf(note));
}

// One table serves both modes: "/n/A.md" and "/n/a.md" share an entry, and only the comparison
// tells them apart. Ignoring case, the first in the entry is returned.
Note *NoteRegistryIndex::byPath(const QList<std::shared_ptr<Note>> &notes, const QString &path, bool caseSensitive) {
    ensurePaths(notes);
    const QString lower = path.toLower();
    const auto found = m_byLowerPath.constFind(lowerPathHash(lower));
    if (found == m_byLowerPath.cend())
        return nullptr;
    const auto match = std::find_if(found->cbegin(), found->cend(), [&](const Note *note) {
        const QString own = pathOf(*note);
        return caseSensitive ? own == path : own.toLower() == lower;
    });
    return match == found->cend() ? nullptr : *match;
}

QList<Note *> NoteRegistryIndex::byFolder(const QList<std::shared_ptr<Note>> &notes, const QUrl &folder) {
    ensureFolders(notes);
    // A copy, empty for an unknown folder, so the caller can add or remove notes while going
    // through it.
    return m_byFolder.value(folder);
}
