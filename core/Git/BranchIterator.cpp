/*
 * Steps a libgit2 branch iterator and wraps each reference it yields in a Branch that takes
 * ownership of it and shares the repository.
 */
#include "core/Git/BranchIterator.h"

#include "core/Git/Branch.h"

#include <utility>

BranchIterator::BranchIterator(std::shared_ptr<Repository> repository, BranchIteratorPointer iterator)
    : m_repository(std::move(repository)), m_branchIterator(std::move(iterator)) {}

std::optional<Branch> BranchIterator::next() {
    if (!m_branchIterator)
        return std::nullopt;
    git_reference *raw = nullptr;
    git_branch_t type = GIT_BRANCH_LOCAL;
    // The end of the pass is a non-zero code too, so it looks the same as a failure.
    if (git_branch_next(&raw, &type, m_branchIterator.get()) != 0)
        return std::nullopt;
    return Branch(m_repository, ReferencePointer(raw), git_convert_from_git_branch_t(type));
}
