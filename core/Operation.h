#pragma once

#include <atomic>
#include <functional>

class OperationQueue;

// One unit of work for an OperationQueue. The block receives the operation itself so that
// long work can look at isCancelled() and end early.
class Operation {
public:
    using Block = std::function<void(Operation &)>;

    explicit Operation(Block block);
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

    // A waiting operation that is cancelled never runs its block; a running one only sees the flag.
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const { return m_executing.load(); }
    bool isFinished() const { return m_finished.load(); }
    // The operation whose block runs on this thread; null outside of one. Lets work deep in a
    // call (a libgit2 callback) see that its operation was cancelled.
    static const Operation *current();

private:
    friend class OperationQueue;
    // Runs the block unless cancelled, then marks the operation finished. Called once, by the queue.
    void run();
    // Claims the operation for a queue; false when it was already added to one.
    bool claim() { return !m_claimed.exchange(true); }
    void finishWithoutRunning();

    Block m_block;
    std::atomic<bool> m_claimed{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
};
