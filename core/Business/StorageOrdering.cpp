/*
 * Puts notes in list order and hands consistent copies of the library's list to the search index.
 * A list copy always travels with the revision it was taken at, both read under noteListLock, so
 * the index can tell which state it is answering for. The current search query has its own lock
 * and is read and replaced as a whole. Its sort order is settled when it is stored, and sortNotes
 * falls back to it when the caller passes no query.
 */
#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Business/NoteSortKeys.h"
#include "core/Business/Project.h"
#include "core/Business/UnsharedCopy.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"

#include <vector>

namespace {

bool isCancelled(const Operation *operation) {
    return operation && operation->isCancelled();
}

} // namespace

// Reads each note's sort keys once up front, so comparisons work on fixed values. A cancelled
// operation gives the list back in its incoming order, never partly sorted.
QList<std::shared_ptr<Note>> Storage::sortNotes(const QList<std::shared_ptr<Note>> &noteList,
                                                const Operation *operation,
                                                const std::optional<SearchQuery> &query) const {
    std::vector<NoteSortKeys> keys;
    keys.reserve(size_t(noteList.size()));
    for (const auto &note : noteList) {
        if (isCancelled(operation))
            return noteList;
        keys.push_back(NoteSortKeys::of(*note));
    }
    // These point into keys, which must not grow or move from here on.
    std::vector<const NoteSortKeys *> pointers;
    pointers.reserve(keys.size());
    for (const NoteSortKeys &key : keys)
        pointers.push_back(&key);
    const std::optional<std::vector<qint32>> order = NoteSortKeys::order(pointers, query ? *query : searchQuery(), operation);
    if (!order)
        return noteList;
    QList<std::shared_ptr<Note>> sorted;
    sorted.reserve(noteList.size());
    // The order holds positions in noteList: {2, 0, 1} puts the third note first, then the first,
    // then the second.
    for (const qint32 index : *order)
        sorted.append(noteList.at(index));
    return sorted;
}

// Call with noteListLock held, after a change to notes. Dropping the snapshot along with the new
// revision keeps noteListSnapshot from pairing an old list with a new number.
void Storage::noteListChangedLocked() {
    ++notesRevision;
    lastSnapshot.reset();
}

// The copy is made on the first call after a change and shared by later callers until the next
// one.
std::pair<std::shared_ptr<const NoteSearchIndex::NoteList>, std::uint64_t> Storage::noteListSnapshot() const {
    const std::lock_guard lock(noteListLock);
    if (!lastSnapshot)
        lastSnapshot = std::make_shared<const NoteSearchIndex::NoteList>(unsharedCopy(notes));
    return {lastSnapshot, notesRevision};
}

QList<std::shared_ptr<Note>> Storage::filterNotes(const SearchQuery &query, const Operation *operation) const {
    const auto [snapshot, revision] = noteListSnapshot();
    return searchIndex.fitting(snapshot, revision, query, operation, false);
}

QList<std::shared_ptr<Note>> Storage::filterAndSortNotes(const SearchQuery &query, const Operation *operation) const {
    const auto [snapshot, revision] = noteListSnapshot();
    return searchIndex.fitting(snapshot, revision, query, operation, true);
}

void Storage::refreshSearchIndex() const {
    QList<std::shared_ptr<Note>> snapshot;
    std::uint64_t revision = 0;
    {
        // The lock covers just the copy and its revision; the index is refreshed after it is
        // released, so list changes need not wait for that work.
        const std::lock_guard lock(noteListLock);
        snapshot = unsharedCopy(notes);
        revision = notesRevision;
    }
    searchIndex.refresh(snapshot, revision);
}

SearchQuery Storage::searchQuery() const {
    const std::lock_guard lock(searchQueryLock);
    return currentSearchQuery.snapshot();
}

void Storage::setSearchQuery(const SearchQuery &value) {
    SearchQuery snapshot = value.snapshot();
    // Settled on the local copy before the lock is taken, so readers see either the old query or
    // the new one with its order filled in.
    updateSortBy(snapshot);
    const std::lock_guard lock(searchQueryLock);
    currentSearchQuery = std::move(snapshot);
}

SortBy Storage::getSortByState() const {
    return searchQuery().sortBy;
}

// The first project of the query decides, even if more are given; without projects the sidebar
// type picks the folder. If that folder's sortBy is none, both field and direction come from the
// user defaults, so the two are never mixed from different sources.
void Storage::updateSortBy(SearchQuery &query) const {
    std::shared_ptr<Project> folder;
    if (!query.projects.isEmpty())
        folder = query.projects.first();
    else if (query.type == SidebarItemType::Todo)
        folder = todoProject;
    else if (query.type == SidebarItemType::Untagged)
        folder = untaggedProject;
    else
        folder = allNotesProject;
    if (folder && folder->settings.sortBy != SortBy::none) {
        query.sortBy = folder->settings.sortBy;
        query.sortDirection = folder->settings.sortDirection;
        return;
    }
    query.sortBy = UserDefaultsManagement::sort();
    query.sortDirection = UserDefaultsManagement::sortDirection() ? SortDirection::desc : SortDirection::asc;
}
