#pragma once

#include <QDateTime>

#include <cstdint>
#include <optional>

// What the file system says about one item, read without following a symbolic link.
struct FileAttributes {
    enum class Type { regular, directory, symbolicLink, other };

    Type type = Type::other;
    std::uint64_t size = 0;
    QDateTime modificationDate;
    // Absent when the file system keeps no birth time.
    std::optional<QDateTime> creationDate;
    unsigned int posixPermissions = 0;
};
