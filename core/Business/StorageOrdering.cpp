#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/UnsharedCopy.h"
#include "core/Extensions/SearchFolding.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The sort keys of one note, read once before sorting so that the comparison sees fixed values
// even while notes change on another thread.
struct SortEntry {
    std::shared_ptr<Note> note;
    // 0 for the best match of the search text, up to 7 for none.
    int rank = 0;
    bool pinned = false;
    // Milliseconds since the epoch; a missing date is the distant past.
    qint64 date = std::numeric_limits<qint64>::min();
    std::optional<QCollatorSortKey> title;
};

qint64 millisecondsOf(const std::optional<QDateTime> &date) {
    return date && date->isValid() ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// The file-browser order of names: ignoring case, runs of digits by their value.
QCollator titleCollator() {
    QLocale locale;
    // The C locale collates by code point, without numbers or case; file browsers still sort
    // names naturally there.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// Lexicographic: title equal to the search text, then file name equal, then either beginning
// with it ignoring case and diacritics.
int matchRank(const Note &note, const QString &filter, const QString &foldedFilter) {
    const QString title = note.title();
    const QString fileName = note.fileName();
    const bool prefix = foldForSearch(title).startsWith(foldedFilter) || foldForSearch(fileName).startsWith(foldedFilter);
    return (title == filter ? 0 : 4) + (fileName == filter ? 0 : 2) + (prefix ? 0 : 1);
}

bool isCancelled(const Operation *operation) {
    return operation && operation->isCancelled();
}

} // namespace

QList<std::shared_ptr<Note>> Storage::sortNotes(const QList<std::shared_ptr<Note>> &noteList,
                                                const Operation *operation,
                                                const std::optional<SearchQuery> &query) const {
    const SearchQuery q = query ? *query : searchQuery();
    const bool byTitle = q.sortBy == SortBy::title;
    const bool descending = q.sortDirection == SortDirection::desc;
    const QString foldedFilter = foldForSearch(q.filter);
    const QCollator collator = titleCollator();

    std::vector<SortEntry> entries;
    entries.reserve(noteList.size());
    for (const auto &note : noteList) {
        if (isCancelled(operation))
            return noteList;
        SortEntry entry;
        entry.note = note;
        entry.pinned = note->isPinned();
        if (!q.filter.isEmpty())
            entry.rank = matchRank(*note, q.filter, foldedFilter);
        if (byTitle)
            entry.title = collator.sortKey(note->isEncryptedAndLocked() ? note->fileName() : note->title());
        else if (q.sortBy == SortBy::creationDate)
            entry.date = millisecondsOf(note->creationDate());
        else
            entry.date = millisecondsOf(note->modifiedLocalAt());
        entries.push_back(std::move(entry));
    }

    // One stable sort on (match rank, pinned first, key in its direction): a strict weak order,
    // equal keys keep the incoming order.
    std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry &a, const SortEntry &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.pinned != b.pinned)
            return a.pinned;
        if (byTitle) {
            const int order = a.title->compare(*b.title);
            return descending ? order > 0 : order < 0;
        }
        return descending ? a.date > b.date : a.date < b.date;
    });

    QList<std::shared_ptr<Note>> sorted;
    sorted.reserve(qsizetype(entries.size()));
    for (auto &entry : entries)
        sorted.append(std::move(entry.note));
    return sorted;
}

QList<std::shared_ptr<Note>> Storage::filterNotes(const SearchQuery &query, const Operation *operation) const {
    std::shared_ptr<const NoteSearchIndex::NoteList> snapshot;
    std::uint64_t revision = 0;
    {
        const std::lock_guard lock(noteListLock);
        snapshot = std::make_shared<const NoteSearchIndex::NoteList>(unsharedCopy(notes));
        revision = notesRevision;
    }
    return searchIndex.fitting(snapshot, revision, query, operation);
}

SearchQuery Storage::searchQuery() const {
    const std::lock_guard lock(searchQueryLock);
    return currentSearchQuery.snapshot();
}

void Storage::setSearchQuery(const SearchQuery &value) {
    SearchQuery snapshot = value.snapshot();
    updateSortBy(snapshot);
    const std::lock_guard lock(searchQueryLock);
    currentSearchQuery = std::move(snapshot);
}

SortBy Storage::getSortByState() const {
    return searchQuery().sortBy;
}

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
