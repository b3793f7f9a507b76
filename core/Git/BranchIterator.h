#pragma once

#include "core/Git/GitPointer.h"

#include <memory>
#include <optional>

#include "core/Git/Branch.h"
class Repository;

// One pass over a repository's branches.
class BranchIterator {
public:
    BranchIterator(std::shared_ptr<Repository> repository, BranchIteratorPointer iterator);
    // The next branch; none at the end or on a failure.
    std::optional<Branch> next();

private:
    // Declared first so the iterator is freed before the repository.
    std::shared_ptr<Repository> m_repository;
    BranchIteratorPointer m_branchIterator;
};
