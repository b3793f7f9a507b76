/*
 * Checks that a worker thread calling yield() is held up while a Hold exists, that the main thread
 * is not, and that a hold outlasting the longest pause stops nobody. The main thread makes the
 * holds, workers report through atomics, and the main thread polls these with a time limit before
 * it joins. The last test reads the scheduling policy a thread has after yielding.
 */
#include "core/BackgroundPause.h"

#include <QThread>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

TEST(BackgroundPause, WorkWaitsWhileHeldAndGoesOnWhenTheLastHoldEnds) {
    std::optional<BackgroundPause::Hold> first(std::in_place);
    std::optional<BackgroundPause::Hold> second(std::in_place);
    // The main thread answers: it never waits for its own holds.
    const auto before = std::chrono::steady_clock::now();
    BackgroundPause::yield();
    EXPECT_LT(std::chrono::steady_clock::now() - before, BackgroundPause::longest / 2);

    const auto heldAt = std::chrono::steady_clock::now();
    std::atomic<bool> passed{false};
    std::thread worker([&] {
        BackgroundPause::yield();
        passed = true;
    });
    // Only while the pause lasts: a slow machine may reach its end.
    const auto stillPaused = [&] {
        // The flag is read before the clock. In the other order, a pause running out between the
        // two reads would look like a worker let through too early.
        const bool passedYet = passed;
        return !passedYet || std::chrono::steady_clock::now() - heldAt >= BackgroundPause::longest;
    };
    QThread::msleep(30);
    EXPECT_TRUE(stillPaused());
    first.reset();
    QThread::msleep(30);
    EXPECT_TRUE(stillPaused()) << "one hold is left";
    second.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return passed.load(); }, 10000));
    worker.join();

    // Without a hold nothing waits.
    std::thread free([] { BackgroundPause::yield(); });
    free.join();
}

TEST(BackgroundPause, AHoldThatOutlastsTheLongestPauseStopsNoWork) {
    // Lives until the test returns, so the worker's three items get through because the pause
    // itself has an end.
    const BackgroundPause::Hold hold;
    std::atomic<int> passed{0};
    std::thread worker([&] {
        for (int item = 0; item < 3; ++item) {
            BackgroundPause::yield();
            ++passed;
        }
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return passed.load() == 3; }, 10000));
    worker.join();
}

TEST(BackgroundPause, AThreadThatYieldsGivesWayWhenWokenButTheMainThreadNever) {
    int workerPolicy = -1;
    std::thread worker([&] {
        BackgroundPause::yield();
        // 0 asks about the calling thread, so the worker has to query its own policy.
        workerPolicy = sched_getscheduler(0);
    });
    worker.join();
    EXPECT_EQ(workerPolicy, SCHED_BATCH);
    BackgroundPause::yield();
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}
