/*
 * Converts between raw numbers, BranchType and libgit2's git_branch_t.
 */
#include "core/Git/BranchType.h"

std::optional<BranchType> branchTypeFromRaw(uint32_t raw) {
    if (raw == 0 || raw > 3)
        return std::nullopt;
    return static_cast<BranchType>(raw);
}

git_branch_t git_convert_branch_type(BranchType type) {
    // The cast holds because the values are equal: all is 3, the bits of local (1) and remote (2)
    // together.
    return static_cast<git_branch_t>(static_cast<uint32_t>(type));
}

BranchType git_convert_from_git_branch_t(git_branch_t type) {
    switch (type) {
    case GIT_BRANCH_LOCAL:
        return BranchType::local;
    case GIT_BRANCH_REMOTE:
        return BranchType::remote;
    default:
        return BranchType::all;
    }
}
