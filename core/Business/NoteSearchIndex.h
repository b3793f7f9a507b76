#pragma once

#include "core/Business/NoteSearchFields.h"
#include "core/Business/NoteSortKeys.h"
#include "core/OperationQueue.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class Note;
class Operation;
class SearchQuery;

// The filter's own compact copy of what it and the list's order read of every registered note,
// kept in registration order, so that a keystroke in the search field walks one array instead of
// thousands of notes scattered through memory. An entry is copied again only after its note's
// revision moved on. A note whose fold is not made yet (its text just changed, or it is too long
// to fold while it loads) is scanned folding as the scan goes, and folded on a worker of the
// index's own.
class NoteSearchIndex {
public:
    ~NoteSearchIndex();
    using NoteList = QList<std::shared_ptr<Note>>;
    // The notes of `notes` (the registry's list at `listRevision`) that fit `query`, in their
    // order, or when `sorted` in list order for the query, from the sort keys copied with each
    // note. They keep the whole snapshot alive, not just themselves. Stops early when
    // `operation` is cancelled; what it answers then is of no use.
    NoteList fitting(const std::shared_ptr<const NoteList> &notes, std::uint64_t listRevision,
                     const SearchQuery &query, const Operation *operation, bool sorted);
    // Takes in the notes changed since the last search, so that the next one only reads.
    void refresh(const NoteList &notes, std::uint64_t listRevision);

private:
    struct Entry {
        const Note *note = nullptr;
        std::uint64_t revision = 0;
        NoteSearchFields fields;
        NoteSortKeys sortKeys;
    };
    void sync(const NoteList &notes, std::uint64_t listRevision);
    static Entry entryOf(const Note &note);
    // Folds the notes met without their fold, unless a fold is under way already. Not a note
    // whose text is not read yet: its read folds it, and a fold of its name alone would only
    // have the index copy it once more.
    void foldLater(const NoteList &notes);

    std::mutex m_lock;
    std::vector<Entry> m_entries;
    bool m_synced = false;
    std::uint64_t m_listRevision = 0;
    std::uint64_t m_changesSeen = 0;
    // Last, so that its fold stops before the rest goes.
    OperationQueue m_folding{QStringLiteral("searchFolding"), 1};
};
