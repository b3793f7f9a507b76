/*
 * Converts the sort key to and from its text form.
 */
#include "core/Business/SortBy.h"

QString rawValue(SortBy sortBy) {
    switch (sortBy) {
    case SortBy::none: return QStringLiteral("none");
    case SortBy::modificationDate: return QStringLiteral("modificationDate");
    case SortBy::creationDate: return QStringLiteral("creationDate");
    case SortBy::title: return QStringLiteral("title");
    }
    return {};
}

std::optional<SortBy> sortByFromRawValue(const QString &value) {
    // Searching through rawValue keeps both directions in step, but a new case must be added to
    // this list too. The comparison is case-sensitive, so "Title" gives nullopt.
    for (SortBy sortBy : {SortBy::none, SortBy::modificationDate, SortBy::creationDate, SortBy::title}) {
        if (rawValue(sortBy) == value)
            return sortBy;
    }
    return std::nullopt;
}
