#include "core/ForEachInOrder.h"

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <vector>

#include <gtest/gtest.h>

// Every item made once and taken in order on the calling thread, whether the pool helps, has a
// single thread, or is held up by other work until everything is done.
TEST(ForEachInOrder, TakesEveryResultOnceInOrder) {
    for (const int threads : {1, 4}) {
        for (const bool poolBusy : {false, true}) {
            for (const qsizetype count : {0, 1, 200}) {
                QThreadPool pool;
                pool.setMaxThreadCount(threads);
                std::promise<void> release;
                std::shared_future<void> released = release.get_future().share();
                if (poolBusy) {
                    for (int i = 0; i < threads; ++i)
                        pool.start([released] { released.wait(); });
                }
                std::vector<std::atomic<int>> made(static_cast<size_t>(count));
                std::vector<qsizetype> taken;
                const QThread *caller = QThread::currentThread();
                bool takenOnCaller = true;
                forEachInOrder(
                    pool, count,
                    [&](qsizetype at) {
                        ++made[size_t(at)];
                        // Late items first now and then: the order comes from the taking.
                        if (at % 7 == 0)
                            QThread::usleep(200);
                        return at * 3;
                    },
                    [&](qsizetype at, qsizetype result) {
                        EXPECT_EQ(result, at * 3);
                        takenOnCaller = takenOnCaller && QThread::currentThread() == caller;
                        taken.push_back(at);
                    });
                release.set_value();
                pool.waitForDone();
                const std::string label = "threads " + std::to_string(threads) + (poolBusy ? ", busy" : "") +
                                          ", count " + std::to_string(count);
                ASSERT_EQ(qsizetype(taken.size()), count) << label;
                for (qsizetype i = 0; i < count; ++i) {
                    EXPECT_EQ(taken[size_t(i)], i) << label;
                    EXPECT_EQ(made[size_t(i)].load(), 1) << label;
                }
                EXPECT_TRUE(takenOnCaller) << label;
            }
        }
    }
}
