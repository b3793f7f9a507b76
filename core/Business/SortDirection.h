/*
 * Converts the sort direction to and from its text form; reading is exact and case-sensitive, so
 * "ASC" or an empty text gives nullopt and the caller picks the fallback.
 */
#pragma once

#include <QString>

#include <optional>

// Direction of the note order; raw values "asc" and "desc".
enum class SortDirection {
    asc,
    desc,
};

inline QString rawValue(SortDirection direction) {
    return direction == SortDirection::asc ? QStringLiteral("asc") : QStringLiteral("desc");
}

inline std::optional<SortDirection> sortDirectionFromRawValue(const QString &value) {
    if (value == QLatin1String("asc"))
        return SortDirection::asc;
    if (value == QLatin1String("desc"))
        return SortDirection::desc;
    return std::nullopt;
}
