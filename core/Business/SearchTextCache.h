#pragma once

#include <QString>

#include <mutex>
#include <unordered_map>

class Note;

// Folded (case- and diacritic-free) names and texts of notes, so that each keystroke of a search
// folds only the notes whose text changed since the last one. An entry is valid while the note
// still holds the very string buffers it was made from: the entry keeps them alive, so any
// change of the note's text makes a new buffer and misses.
class SearchTextCache {
public:
    static SearchTextCache &shared();

    struct Folded {
        QString name;
        QString text;
    };
    Folded folded(const Note &note, const QString &name, const QString &text);

private:
    struct Entry {
        QString name;
        QString text;
        Folded folded;
    };
    // Drops entries whose buffers no one but the cache holds: the note changed or is gone.
    void sweep();

    std::mutex m_lock;
    std::unordered_map<const Note *, Entry> m_entries;
    std::size_t m_sweepAt = 4096;
};
