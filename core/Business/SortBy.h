#pragma once

#include <QString>

#include <optional>

// The note order key; its raw value is the case name.
enum class SortBy {
    none,
    modificationDate,
    creationDate,
    title,
};

QString rawValue(SortBy sortBy);

// The case whose raw value is exactly `rawValue`; nullopt otherwise.
std::optional<SortBy> sortByFromRawValue(const QString &rawValue);
