/*
 * Passes libgit2's transfer and checkout progress to one shared reporter and lets a cancelled
 * operation break off. Fetch, push and pack callbacks first ask isAbandoned() and return GIT_EUSER
 * if so, which ends the libgit2 call. A mutex guards the reporter, as it is set and read on
 * different threads.
 */
#include "core/Git/ProgressDelegate.h"

#include "core/Git/GitProgress.h"
#include "core/Operation.h"

#include <mutex>
#include <utility>

namespace {

std::mutex &reporterLock() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<GitProgress> &reporter() {
    static std::shared_ptr<GitProgress> current;
    return current;
}

void report(quint64 current, quint64 total, const QString &action) {
    if (const auto progress = ProgressDelegate::gitProgress())
        progress->log(current, total, action);
}

}

// Returns a copy made under the lock, so the reporter outlives a replacement while report() is
// still logging to it.
std::shared_ptr<GitProgress> ProgressDelegate::gitProgress() {
    std::lock_guard<std::mutex> guard(reporterLock());
    return reporter();
}

void ProgressDelegate::setGitProgress(std::shared_ptr<GitProgress> progress) {
    std::lock_guard<std::mutex> guard(reporterLock());
    reporter() = std::move(progress);
}

// Outside an operation there is nothing to cancel, so the answer is false.
bool ProgressDelegate::isAbandoned() {
    const Operation *operation = Operation::current();
    if (!operation || !operation->isCancelled())
        return false;
    // Set here so that the failing libgit2 call carries this text as its error.
    git_error_set_str(GIT_ERROR_CALLBACK, abandonedText);
    return true;
}

int ProgressDelegate::fetchProgressCallback(const git_indexer_progress *stats, void *) {
    if (isAbandoned())
        return GIT_EUSER;
    if (stats)
        report(stats->received_objects, stats->total_objects, QStringLiteral("fetch"));
    return 0;
}

int ProgressDelegate::pushProgressCallback(unsigned int current, unsigned int total, size_t, void *) {
    if (isAbandoned())
        return GIT_EUSER;
    report(current, total, QStringLiteral("push"));
    return 0;
}

int ProgressDelegate::packBuilderCallback(int, uint32_t current, uint32_t total, void *) {
    if (isAbandoned())
        return GIT_EUSER;
    report(current, total, QStringLiteral("pack"));
    return 0;
}

// libgit2 takes no return value from this callback, so it cannot stop a checkout.
void ProgressDelegate::checkoutProgressCallback(const char *, size_t completedSteps, size_t totalSteps, void *) {
    report(completedSteps, totalSteps, QStringLiteral("checkout"));
}

int ProgressDelegate::checkoutIgnoreFilesProgressCallback(git_checkout_notify_t why, const char *,
                                                          const git_diff_file *, const git_diff_file *,
                                                          const git_diff_file *, void *) {
    return why == GIT_CHECKOUT_NOTIFY_DIRTY ? -1 : 0;
}
