#pragma once

#include <QDateTime>

#include <atomic>
#include <memory>
#include <optional>

class Commit;
class OperationQueue;

// The git work every window shares: one queue, the start of its running operation, and the
// series of note restores.
class GitWork {
public:
    GitWork() = delete;

    // The git work runs here, one operation at a time.
    static std::shared_ptr<OperationQueue> gitQueue();
    static std::atomic<bool> gitQueueBusy;
    static std::optional<QDateTime> gitQueueOperationDate();
    static void setGitQueueOperationDate(const std::optional<QDateTime> &date);
    // Clears the date only while it is still the one an operation set when it started, so an
    // abandoned operation ending late leaves the new queue's date alone.
    static void clearGitQueueOperationDate(const QDateTime &started);
    // Gives up on a queue whose operation hangs: the running operation is marked cancelled and
    // left to end, and git work goes to a new queue from now on.
    static void restartGitQueue();
    // The commit of the last note restore; the next text change ends the series. Main thread.
    static std::shared_ptr<const Commit> prevCommit;
};
