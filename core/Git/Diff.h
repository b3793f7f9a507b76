#pragma once

#include "core/Git/GitPointer.h"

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

private:
    std::shared_ptr<Repository> m_repository;
    DiffPointer m_pointer;
};
