#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

class Note;
class Operation;
class SearchQuery;

// What the list's order reads of a note, copied out at one moment, so that a sort compares fixed
// values while notes change on other threads, and touches no note and takes no note's lock per
// comparison. The strings share their buffers with the note's own.
struct NoteSortKeys {
    QString title;
    QString fileName;
    // Milliseconds since the epoch; a missing date is the distant past.
    qint64 modified = std::numeric_limits<qint64>::min();
    qint64 created = std::numeric_limits<qint64>::min();
    bool pinned = false;
    // A locked pack is sorted by its file name: its title is not known.
    bool lockedPack = false;

    static NoteSortKeys of(const Note &note);
    // A missing or invalid date is the distant past.
    static qint64 millisecondsOf(const std::optional<QDateTime> &date);

    // The positions of `keys` in list order for `query`: with a search text the notes whose title
    // or file name matches it ahead, then pinned first, then by the query's key and direction,
    // equal keys in their incoming order. None when `operation` was cancelled meanwhile.
    static std::optional<std::vector<qint32>> order(const std::vector<const NoteSortKeys *> &keys, const SearchQuery &query,
                                     const Operation *operation);
};
