#pragma once

#include <QDateTime>

#include <optional>

// The dates and permission bits a note's text file is given when it is written.
struct NoteFileAttributes {
    QDateTime modificationDate;
    std::optional<QDateTime> creationDate;
    std::optional<unsigned int> posixPermissions;
};
