#pragma once

#include "core/Git/DeltaType.h"

#include <git2.h>

#include <QString>

#include <optional>

// One delta of a diff: the paths of both sides and its kind.
class DiffEntry {
public:
    explicit DiffEntry(const git_diff_delta *delta);

    std::optional<QString> oldName;
    std::optional<QString> newName;
    DeltaType type = DeltaType::unknown;
};
