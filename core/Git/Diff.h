#pragma once

#include "core/Git/GitPointer.h"

#include <QSet>
#include <QString>

#include <memory>

class Repository;

// A diff between two trees; keeps the repository it reads from alive.
class Diff {
public:
    Diff(std::shared_ptr<Repository> repository, DiffPointer pointer);
    Diff(Diff &&) noexcept;
    Diff &operator=(Diff &&) noexcept;
    ~Diff();

    git_diff *pointer() const { return m_pointer.get(); }
    // Every old and new path of its deltas (no renames are detected, so both are the same path).
    // A failed iteration is logged as "git diff error …" and gives what was collected.
    QSet<QString> paths() const;

private:
    std::shared_ptr<Repository> m_repository;
    DiffPointer m_pointer;
};
