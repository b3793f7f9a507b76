#pragma once

#include <git2.h>

#include <memory>

class GitProgress;

// The plain callbacks installed into libgit2's fetch, push and checkout options. The first four
// report to the application-wide reporter while one is set, else they stay silent.
class ProgressDelegate {
public:
    static int fetchProgressCallback(const git_indexer_progress *stats, void *payload);
    static int pushProgressCallback(unsigned int current, unsigned int total, size_t bytes, void *payload);
    static int packBuilderCallback(int stage, uint32_t current, uint32_t total, void *payload);
    static void checkoutProgressCallback(const char *path, size_t completedSteps, size_t totalSteps, void *payload);
    // Aborts a checkout at the first modified work-tree file; for dry runs.
    static int checkoutIgnoreFilesProgressCallback(git_checkout_notify_t why, const char *path,
                                                   const git_diff_file *baseline, const git_diff_file *target,
                                                   const git_diff_file *workdir, void *payload);

    // True when the git queue abandoned the operation running this call (it hung): the
    // callbacks then end the libgit2 call with this error set, before anything is merged.
    static bool isAbandoned();
    static constexpr const char *abandonedText = "The git work was abandoned";

    // The application-wide reporter: set from the interface thread, read from the git thread.
    static std::shared_ptr<GitProgress> gitProgress();
    static void setGitProgress(std::shared_ptr<GitProgress> progress);
};
