#pragma once

#include "core/Business/NoteSearchFields.h"
#include "core/Business/NoteSortKeys.h"
#include "core/Business/SearchQuery.h"
#include "core/OperationQueue.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Note;
class Operation;
class Project;

// The filter's own compact copy of what it and the list's order read of every registered note,
// kept in registration order, so that a keystroke in the search field walks one array instead of
// thousands of notes scattered through memory. An entry is copied again only after its note's
// revision moved on. A note whose fold is not made yet (its text just changed, or it is too long
// to fold while it loads) is scanned folding as the scan goes, and folded on a worker of the
// index's own. The last few answers are kept for as long as no note and no list changed: the
// Backspace back to an earlier text asks one of them again.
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
        // Its folder's place in m_folders, or -1 for a note without one.
        qint32 folder = -1;
    };
    // An answer, and all it was worked out from besides the entries.
    struct Answer {
        SearchQuery query;
        bool sorted = false;
        bool inlineTags = false;
        std::vector<SearchQuery::FolderFit> folders;
        // The fitting notes' places in the list, in the answer's order.
        std::vector<qint32> positions;
    };
    void sync(const NoteList &notes, std::uint64_t listRevision);
    static Entry entryOf(const Note &note);
    void indexFolders();
    // The positions of the fitting notes, none when `operation` was cancelled meanwhile.
    std::optional<std::vector<qint32>> scan(const SearchQuery &query, const std::vector<SearchQuery::FolderFit> &folders,
                                            const Operation *operation, bool sorted) const;
    // Folds the notes met without their fold, unless a fold is under way already. Not a note
    // whose text is not read yet: its read folds it, and a fold of its name alone would only
    // have the index copy it once more.
    void foldLater(const NoteList &notes);

    std::mutex m_lock;
    std::vector<Entry> m_entries;
    // The distinct folders of the entries: a query's verdict on a folder is worked out once.
    std::vector<const Project *> m_folders;
    // The latest last; dropped whenever an entry or the list changes.
    std::vector<Answer> m_answers;
    bool m_synced = false;
    std::uint64_t m_listRevision = 0;
    std::uint64_t m_changesSeen = 0;
    // Last, so that its fold stops before the rest goes.
    OperationQueue m_folding{QStringLiteral("searchFolding"), 1};
};
