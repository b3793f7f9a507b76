#include "core/Business/NoteSortKeys.h"

#include "core/Business/Note.h"
#include "core/Business/SearchQuery.h"
#include "core/Extensions/CacheFetch.h"
#include "core/Extensions/SearchFolding.h"
#include "core/Operation.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <bit>

namespace {

// One note's place in the sort; the keys and the note stay in their own lists, found by `index`,
// so that sorting moves little.
struct SortEntry {
    // The date in milliseconds since the epoch, turned so that ascending order is the wanted
    // direction.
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
int matchRank(const NoteSortKeys &keys, const QString &filter, const QString &foldedFilter) {
    const bool prefix = foldedStartsWith(keys.title, foldedFilter) || foldedStartsWith(keys.fileName, foldedFilter);
    return (keys.title == filter ? 0 : 4) + (keys.fileName == filter ? 0 : 2) + (prefix ? 0 : 1);
}

bool isCancelled(const Operation *operation) {
    return operation && operation->isCancelled();
}

} // namespace

qint64 NoteSortKeys::millisecondsOf(const std::optional<QDateTime> &date) {
    return date && date->isValid() ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

NoteSortKeys NoteSortKeys::of(const Note &note) {
    NoteSortKeys keys;
    note.copySearchFields(nullptr, &keys);
    return keys;
}

std::optional<std::vector<qint32>> NoteSortKeys::order(const std::vector<const NoteSortKeys *> &keys,
                                                       const SearchQuery &query, const Operation *operation) {
    const bool byTitle = query.sortBy == SortBy::title;
    const bool descending = query.sortDirection == SortDirection::desc;
    const QString foldedFilter = foldForSearch(query.filter);
    const std::optional<QCollator> collator = byTitle ? std::optional<QCollator>(titleCollator()) : std::nullopt;

    std::vector<SortEntry> entries(keys.size());
    std::vector<QCollatorSortKey> titles;
    if (byTitle)
        titles.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        if ((i & 1023) == 0 && isCancelled(operation))
            return std::nullopt;
        // The title's head is read for the match with the search text; fetched a few notes ahead.
        if (!query.filter.isEmpty() && i + 8 < keys.size())
            fetchIntoCache(keys[i + 8]->title.constData());
        const NoteSortKeys &note = *keys[i];
        SortEntry &entry = entries[i];
        entry.index = qint32(i);
        const int rank = query.filter.isEmpty() ? 0 : matchRank(note, query.filter, foldedFilter);
        entry.group = quint8(rank * 2 + (note.pinned ? 0 : 1));
        if (byTitle) {
            titles.push_back(collator->sortKey(note.lockedPack ? note.fileName : note.title));
        } else {
            const qint64 date = query.sortBy == SortBy::creationDate ? note.created : note.modified;
            // Complementing reverses the order without overflowing at the distant past.
            entry.key = descending ? ~date : date;
        }
    }
    return byTitle ? orderByTitle(entries, titles, descending) : orderByDate(entries);
}
