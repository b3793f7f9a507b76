#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

class Note;

// The registry's lookups by path, by folder and by folder and name, so that loading a folder or a burst of
// file events costs one lookup per note instead of a walk of the note list. Rebuilt from the
// list on first use after any note's URL, name or folder changed. Not locked: the registry
// holds its note-list lock around every call.
class NoteRegistryIndex {
public:
    // Marks both lookups out of date; each is rebuilt when next needed.
    void invalidate() { m_keysValid = m_pathsValid = m_foldersValid = false; }
    void add(Note *note);
    // Adds a note that is not in `notes` yet unless a registered note has its key; answers
    // whether it was added. One lookup, where containsKey and add make three.
    bool addIfNewKey(const QList<std::shared_ptr<Note>> &notes, Note *note);
    // Room for `count` notes, so that a folder's notes do not grow the lookups step by step.
    void reserve(const QList<std::shared_ptr<Note>> &notes, qsizetype count);
    void remove(const Note *note);

    // A registered note with the same folder URL and name.
    bool containsKey(const QList<std::shared_ptr<Note>> &notes, const Note &note);
    // The first registered note (in registration order) whose file path equals `path`; compared
    // ignoring letter case when `caseSensitive` is false.
    Note *byPath(const QList<std::shared_ptr<Note>> &notes, const QString &path, bool caseSensitive);
    // The registered notes whose folder has that URL, in registration order.
    QList<Note *> byFolder(const QList<std::shared_ptr<Note>> &notes, const QUrl &folder);

    // The lookup by path, built apart from the registry's lock and then handed in: `epoch` is
    // the note-key epoch read before building it, from the notes the registry holds now. Keyed
    // by the hash of the lower-case path, not the path itself: a second copy of every note's
    // path would cost more than the notes' URLs. A bucket may hold notes of other paths.
    using Paths = QHash<size_t, QList<Note *>>;
    static Paths pathsOf(const QList<std::shared_ptr<Note>> &notes);
    bool hasPaths() const;
    void setPaths(Paths paths, std::uint64_t epoch);

private:
    struct Key {
        QUrl folder;
        QString name;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) noexcept { return qHashMulti(seed, key.folder, key.name); }
    };
    static Key keyOf(const Note &note);
    static QString pathOf(const Note &note);
    static size_t lowerPathHash(const QString &lowerPath) { return qHash(lowerPath); }

    void ensureKeys(const QList<std::shared_ptr<Note>> &notes);
    void ensurePaths(const QList<std::shared_ptr<Note>> &notes);
    void ensureFolders(const QList<std::shared_ptr<Note>> &notes);
    void addKey(Note *note);
    void addPath(Note *note);
    void addToFolder(Note *note);

    bool m_keysValid = false;
    std::uint64_t m_keysEpoch = 0;
    // The registry refuses a second note of the same key, so each key has one note.
    QHash<Key, Note *> m_byKey;
    // Some notes share a key (the list was set from outside).
    bool m_keysShared = false;
    // Built on the first lookup by path only; buckets keep registration order.
    bool m_pathsValid = false;
    std::uint64_t m_pathsEpoch = 0;
    Paths m_byLowerPath;
    // Built on the first lookup by folder; buckets keep registration order. Notes without a
    // folder are in none.
    bool m_foldersValid = false;
    std::uint64_t m_foldersEpoch = 0;
    QHash<QUrl, QList<Note *>> m_byFolder;
};
