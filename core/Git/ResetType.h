#pragma once

#include <git2.h>

// Reset kinds with libgit2's values.
enum class ResetType { soft = GIT_RESET_SOFT, mixed = GIT_RESET_MIXED, hard = GIT_RESET_HARD };
