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
#include <bit>
#include <limits>
#include <vector>

namespace {

// One note's place in the sort. The keys are read once before sorting, so that the comparison
// sees fixed values even while notes change on another thread; the note and its title key stay
// in their own lists, found by `index`, so that sorting moves little.
struct SortEntry {
    // The date in milliseconds since the epoch, turned so that ascending order is the wanted
    // direction; a missing date is the distant past.
    qint64 key = 0;
    qint32 index = 0;
    // First the match of the search text (0 best, 7 none), then pinned first: rank * 2 + unpinned.
    quint8 group = 0;
};
constexpr int groupBits = 4;

// The incoming positions in sorted order: by group, then key, then incoming position, which is
// the order of a stable sort by group and key. When group, key and position fit in 64 bits
// together, those numbers are sorted instead, as cheaply as the keys alone.
std::vector<qint32> orderByDate(std::vector<SortEntry> &entries) {
    std::vector<qint32> order;
    order.reserve(entries.size());
    if (entries.empty())
        return order;
    const auto [low, high] = std::minmax_element(entries.begin(), entries.end(),
                                                 [](const SortEntry &a, const SortEntry &b) { return a.key < b.key; });
    const quint64 span = quint64(high->key) - quint64(low->key);
    const int indexBits = std::bit_width(quint64(entries.size() - 1));
    const int keyBits = std::bit_width(span);
    if (groupBits + keyBits + indexBits <= 64) {
        const qint64 base = low->key;
        std::vector<quint64> packed;
        packed.reserve(entries.size());
        for (const SortEntry &entry : entries)
            packed.push_back(quint64(entry.group) << (keyBits + indexBits) |
                             (quint64(entry.key) - quint64(base)) << indexBits | quint64(entry.index));
        std::sort(packed.begin(), packed.end());
        const quint64 indexMask = (quint64(1) << indexBits) - 1;
        for (const quint64 value : packed)
            order.push_back(qint32(value & indexMask));
        return order;
    }
    std::sort(entries.begin(), entries.end(), [](const SortEntry &a, const SortEntry &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.key != b.key)
            return a.key < b.key;
        return a.index < b.index;
    });
    for (const SortEntry &entry : entries)
        order.push_back(entry.index);
    return order;
}

std::vector<qint32> orderByTitle(std::vector<SortEntry> &entries, const std::vector<QCollatorSortKey> &titles,
                                 bool descending) {
    std::sort(entries.begin(), entries.end(), [&](const SortEntry &a, const SortEntry &b) {
        if (a.group != b.group)
            return a.group < b.group;
        const int order = titles[size_t(a.index)].compare(titles[size_t(b.index)]);
        if (order != 0)
            return descending ? order > 0 : order < 0;
        return a.index < b.index;
    });
    std::vector<qint32> order;
    order.reserve(entries.size());
    for (const SortEntry &entry : entries)
        order.push_back(entry.index);
    return order;
}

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
    const bool prefix = foldedStartsWith(title, foldedFilter) || foldedStartsWith(fileName, foldedFilter);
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
    const std::optional<QCollator> collator = byTitle ? std::optional<QCollator>(titleCollator()) : std::nullopt;

    std::vector<SortEntry> entries(size_t(noteList.size()));
    std::vector<QCollatorSortKey> titles;
    if (byTitle)
        titles.reserve(size_t(noteList.size()));
    for (qsizetype i = 0; i < noteList.size(); ++i) {
        if (isCancelled(operation))
            return noteList;
        const Note &note = *noteList.at(i);
        SortEntry &entry = entries[size_t(i)];
        entry.index = qint32(i);
        const int rank = q.filter.isEmpty() ? 0 : matchRank(note, q.filter, foldedFilter);
        entry.group = quint8(rank * 2 + (note.isPinned() ? 0 : 1));
        if (byTitle) {
            titles.push_back(collator->sortKey(note.isEncryptedAndLocked() ? note.fileName() : note.title()));
        } else {
            const qint64 date = millisecondsOf(q.sortBy == SortBy::creationDate ? note.creationDate()
                                                                               : note.modifiedLocalAt());
            // Complementing reverses the order without overflowing at the distant past.
            entry.key = descending ? ~date : date;
        }
    }

    const std::vector<qint32> order = byTitle ? orderByTitle(entries, titles, descending) : orderByDate(entries);
    QList<std::shared_ptr<Note>> sorted;
    sorted.reserve(noteList.size());
    for (const qint32 index : order)
        sorted.append(noteList.at(index));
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

void Storage::refreshSearchIndex() const {
    QList<std::shared_ptr<Note>> snapshot;
    std::uint64_t revision = 0;
    {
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
