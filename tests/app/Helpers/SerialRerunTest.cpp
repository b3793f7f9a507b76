/*
 * Checks that requests made during a run merge into one further run and that runs do not overlap.
 * The first run is held on a condition variable, so the later requests surely arrive while it is
 * busy.
 */
#include "app/Helpers/SerialRerun.h"
#include "core/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

TEST(SerialRerun, RequestsDuringARunAskForExactlyOneMore) {
    OperationQueue queue(QStringLiteral("rerun"), 1);
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    std::atomic<int> runs{0};
    std::atomic<int> concurrent{0};
    std::atomic<int> mostConcurrent{0};
    SerialRerun rerun(queue, [&](const Operation &) {
        const int now = ++concurrent;
        mostConcurrent = std::max(mostConcurrent.load(), now);
        if (++runs == 1) {
            std::unique_lock wait(lock);
            changed.wait(wait, [&] { return release; });
        }
        --concurrent;
    });

    rerun.request();
    // Requests sent before the first run has started would not test the busy case.
    while (runs.load() == 0)
        std::this_thread::yield();
    // The first run is busy: these three ask for one run after it, not three.
    rerun.request();
    rerun.request();
    rerun.request();
    {
        // Set under the lock, so the waiting run cannot miss the change between its check and its
        // sleep.
        const std::lock_guard guard(lock);
        release = true;
    }
    changed.notify_all();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(mostConcurrent.load(), 1);

    // Once idle, a request runs again.
    rerun.request();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(runs.load(), 3);
}
