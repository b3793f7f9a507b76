#pragma once

#include "core/Operation.h"

#include <QString>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Runs operations on worker threads, in the order they were added, at most
// maxConcurrentOperationCount at a time (1 makes a serial queue).
// Destroying the queue cancels waiting operations and waits for the running ones.
class OperationQueue {
public:
    // One operation per processor.
    static constexpr int defaultMaxConcurrentOperationCount = -1;

    explicit OperationQueue(const QString &name = {}, int maxConcurrentOperationCount = defaultMaxConcurrentOperationCount);
    ~OperationQueue();
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    QString name() const;
    void setName(const QString &name);

    int maxConcurrentOperationCount() const;
    // Values below 1 (other than the default) act as 1, so a queue never stalls.
    void setMaxConcurrentOperationCount(int count);
    // Workers run this much nicer than the thread calling it: still in the normal scheduler, so
    // on a busy processor they get a smaller share, never none. For operations run from then on.
    void setWorkerNiceness(int raise);

    std::shared_ptr<Operation> addOperation(std::function<void()> block);
    // An operation already added to a queue is not added again.
    void addOperation(const std::shared_ptr<Operation> &operation);

    // Waiting operations are dropped unrun (marked cancelled and finished); running ones
    // are marked cancelled and left to end on their own.
    void cancelAllOperations();
    // Only the running operations are marked cancelled; waiting ones stay.
    void cancelRunningOperations();
    // Blocks until no operation waits or runs. Never call it from one of this queue's operations.
    void waitUntilAllOperationsAreFinished();
    // Operations waiting or running.
    qsizetype operationCount() const;

private:
    int effectiveMaxLocked() const;
    void startWorkersLocked();
    void drain();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_name;
    int m_max;
    int m_workers = 0;
    std::optional<int> m_workerNice;
    std::deque<std::shared_ptr<Operation>> m_waiting;
    std::vector<std::shared_ptr<Operation>> m_running;
    QThreadPool m_pool;
};
