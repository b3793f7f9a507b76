#pragma once

#include <git2.h>

#include <cstdint>
#include <optional>

// Branch kinds with libgit2's values.
enum class BranchType : uint32_t { local = 1, remote = 2, all = 3 };

// None for 0 or above 3.
std::optional<BranchType> branchTypeFromRaw(uint32_t raw);
git_branch_t git_convert_branch_type(BranchType type);
// 1 local, 2 remote, anything else all.
BranchType git_convert_from_git_branch_t(git_branch_t type);
