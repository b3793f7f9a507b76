#include "app/GitWork.h"

#include "core/OperationQueue.h"

#include <mutex>
#include <vector>

namespace {
std::mutex g_gitLock;
std::shared_ptr<OperationQueue> g_gitQueue;
std::optional<QDateTime> g_gitQueueOperationDate;
// Queues given up on while their operation still ran: kept, since destroying one waits for it.
std::vector<std::shared_ptr<OperationQueue>> g_abandonedGitQueues;
}

std::shared_ptr<const Commit> GitWork::prevCommit;

std::atomic<bool> GitWork::gitQueueBusy{false};

std::shared_ptr<OperationQueue> GitWork::gitQueue() {
    const std::lock_guard lock(g_gitLock);
    if (!g_gitQueue)
        g_gitQueue = std::make_shared<OperationQueue>(QStringLiteral("gitQueue"), 1);
    return g_gitQueue;
}

std::optional<QDateTime> GitWork::gitQueueOperationDate() {
    const std::lock_guard lock(g_gitLock);
    return g_gitQueueOperationDate;
}

void GitWork::setGitQueueOperationDate(const std::optional<QDateTime> &date) {
    const std::lock_guard lock(g_gitLock);
    g_gitQueueOperationDate = date;
}

void GitWork::clearGitQueueOperationDate(const QDateTime &started) {
    const std::lock_guard lock(g_gitLock);
    if (g_gitQueueOperationDate == started)
        g_gitQueueOperationDate.reset();
}

void GitWork::restartGitQueue() {
    const std::lock_guard lock(g_gitLock);
    if (g_gitQueue) {
        // Its libgit2 callbacks see the mark and end the call; what waits behind it runs later,
        // and skips any git directory the abandoned operation still holds.
        g_gitQueue->cancelRunningOperations();
        g_abandonedGitQueues.push_back(std::move(g_gitQueue));
    }
    g_gitQueue = std::make_shared<OperationQueue>(QStringLiteral("gitQueue"), 1);
    g_gitQueueOperationDate.reset();
}
