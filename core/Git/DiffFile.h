#pragma once

#include <git2.h>

// libgit2's per-delta file callback of a diff iteration.
class DiffFile {
public:
    // Adds the delta's old and new paths to the QSet<QString> the payload's CWrapper holds; the
    // set belongs to one iteration, so iterations on other threads never share one.
    static int callback(const git_diff_delta *delta, float progress, void *payload);
};
