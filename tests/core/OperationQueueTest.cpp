/*
 * Runs real worker threads through OperationQueue and MainQueue and checks order, concurrency
 * limits, cancellation, destruction and the hand-over to the main thread. Operations report
 * through atomics that the test reads while they run or after the queue has drained. Gate keeps
 * operations running until the test has looked at them, and eventually() waits for a state while
 * the main thread goes on processing events.
 */
#include "core/MainQueue.h"
#include "core/OperationQueue.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Holds operations back until the test lets them go.
class Gate {
public:
    // The flag changes under the mutex so that a thread about to wait cannot miss the
    // notification. The gate stays open once opened, so a later wait() returns at once.
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Spins the main event loop until the condition holds or ten seconds pass.
template <typename Condition>
bool eventually(Condition condition) {
    // Events are processed between checks because functions handed to the main thread can run only
    // if that thread does not block. The condition is tested before the deadline, so one that
    // already holds succeeds immediately.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}

TEST(OperationQueue, SerialQueueRunsOneAtATimeInOrder) {
    OperationQueue queue(QStringLiteral("serial"), 1);
    EXPECT_EQ(queue.name(), QStringLiteral("serial"));
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i)
        queue.addOperation([&, i] {
            // A count above 1 on entry means that another operation is still inside. The vector
            // needs no lock, because a bound of 1 keeps two operations from appending together and
            // the test reads it after the wait.
            if (++running > 1)
                overlapped = true;
            order.push_back(i);
            --running;
        });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue.operationCount(), 0);
    EXPECT_FALSE(overlapped.load());
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(OperationQueue, WideQueueRunsUpToItsBound) {
    OperationQueue queue(QStringLiteral("wide"), 3);
    Gate gate;
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    std::atomic<int> done{0};
    for (int i = 0; i < 12; ++i)
        queue.addOperation([&] {
            const int now = ++running;
            int seen = peak.load();
            // Raises the peak without losing a higher value from another thread. A failed exchange
            // reloads seen: with now at 3 and seen at 1, another thread storing 2 causes a retry,
            // while one storing 4 ends the loop.
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
            gate.wait();
            --running;
            ++done;
        });
    ASSERT_TRUE(eventually([&] { return running.load() == 3; }));
    // Three run and wait at the gate; none of the others may start meanwhile.
    QThread::msleep(50);
    EXPECT_EQ(running.load(), 3);
    // The count includes running operations as well as waiting ones: three at the gate and nine
    // behind them.
    EXPECT_EQ(queue.operationCount(), 12);

    // Raising the bound lets more start at once.
    queue.setMaxConcurrentOperationCount(5);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), 5);
    ASSERT_TRUE(eventually([&] { return running.load() == 5; }));

    gate.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(done.load(), 12);
    EXPECT_EQ(peak.load(), 5);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, CancelAllDropsWaitingWorkAndFlagsRunningWork) {
    OperationQueue queue(QStringLiteral("cancel"), 1);
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    auto longWork = std::make_shared<Operation>([&](Operation &self) {
        started = true;
        while (!self.isCancelled())
            QThread::msleep(1);
        sawCancel = true;
    });
    queue.addOperation(longWork);
    std::atomic<int> ran{0};
    std::vector<std::shared_ptr<Operation>> waiting;
    for (int i = 0; i < 5; ++i)
        waiting.push_back(queue.addOperation([&] { ++ran; }));
    // The long operation must have started before everything is cancelled. Cancelled while still
    // waiting, it would be dropped like the others and sawCancel would stay false.
    ASSERT_TRUE(eventually([&] { return started.load(); }));
    EXPECT_TRUE(longWork->isExecuting());

    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(sawCancel.load());
    EXPECT_TRUE(longWork->isFinished());
    EXPECT_EQ(ran.load(), 0);
    for (const auto &operation : waiting) {
        EXPECT_TRUE(operation->isCancelled());
        EXPECT_TRUE(operation->isFinished());
    }

    // The queue still works afterwards; an operation is added only once.
    auto later = std::make_shared<Operation>([&](Operation &) { ++ran; });
    queue.addOperation(later);
    queue.addOperation(later);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 1);

    // One cancelled before it starts never runs.
    Gate gate;
    // Occupies the single slot, so that the next operation is certain to be still waiting when it
    // is cancelled.
    queue.addOperation([&] { gate.wait(); });
    auto skipped = queue.addOperation([&] { ++ran; });
    skipped->cancel();
    gate.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(skipped->isFinished());
    EXPECT_EQ(ran.load(), 1);
}

TEST(OperationQueue, DestructionCancelsWaitingWorkAndWaitsForRunningWork) {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<int> ran{0};
    {
        // The inner scope makes the queue's destructor run before the checks. The atomics are
        // declared outside it because operations may still write to them during destruction.
        OperationQueue queue(QStringLiteral("short-lived"), 1);
        queue.addOperation(std::make_shared<Operation>([&](Operation &self) {
            started = true;
            while (!self.isCancelled())
                QThread::msleep(1);
            finished = true;
        }));
        for (int i = 0; i < 3; ++i)
            queue.addOperation([&] { ++ran; });
        ASSERT_TRUE(eventually([&] { return started.load(); }));
    }
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(ran.load(), 0);
}

TEST(OperationQueue, AThrowingOperationDoesNotStopTheQueue) {
    OperationQueue queue(QStringLiteral("throwing"), 1);
    std::atomic<bool> after{false};
    // The exception's text is expected on standard output. Capturing has to begin before the
    // operation is added and end after the wait, since a worker thread writes the message.
    testing::internal::CaptureStdout();
    queue.addOperation([] { throw std::runtime_error("broken"); });
    queue.addOperation([&] { after = true; });
    queue.waitUntilAllOperationsAreFinished();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(after.load());
    EXPECT_NE(output.find("broken"), std::string::npos) << output;
}

TEST(MainQueue, WorkersHandWorkToTheMainThread) {
    EXPECT_TRUE(MainQueue::isMainThread());
    OperationQueue queue(QStringLiteral("worker"), 2);
    // Starts as true, the opposite of what is expected, so the check also fails if the operation
    // never runs.
    std::atomic<bool> workerOnMain{true};
    std::atomic<bool> asyncOnMain{false};
    std::atomic<bool> asyncDone{false};
    std::atomic<bool> syncOnMain{false};
    std::atomic<bool> afterSync{false};
    queue.addOperation([&] {
        workerOnMain = MainQueue::isMainThread();
        MainQueue::async([&] {
            asyncOnMain = MainQueue::isMainThread();
            asyncDone = true;
        });
        int value = 0;
        // The function can safely write to a local variable of the worker, because sync keeps the
        // worker waiting until it has run.
        MainQueue::sync([&] {
            syncOnMain = MainQueue::isMainThread();
            value = 42;
        });
        // sync returned only after the main thread ran the function.
        afterSync = value == 42;
    });
    // Both conditions are needed: the async function is independent of the operation that posted
    // it, so an empty queue does not prove that it has run.
    ASSERT_TRUE(eventually([&] { return asyncDone.load() && queue.operationCount() == 0; }));
    EXPECT_FALSE(workerOnMain.load());
    EXPECT_TRUE(asyncOnMain.load());
    EXPECT_TRUE(syncOnMain.load());
    EXPECT_TRUE(afterSync.load());

    // On the main thread sync runs at once.
    bool inline_ = false;
    // Posting the function and waiting for it would block here for good, as the waiting thread is
    // the one that has to run it.
    MainQueue::sync([&] { inline_ = true; });
    EXPECT_TRUE(inline_);
}
