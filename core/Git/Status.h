#pragma once

#include "core/Git/StatusType.h"

#include <git2.h>

#include <QString>

// One entry of a work tree's status list.
class Status {
public:
    // Throws GitError when the entry's value is no single status (a file staged and changed again).
    explicit Status(const git_status_entry *entry);

    QString path;
    StatusType type = StatusType::current;
};
