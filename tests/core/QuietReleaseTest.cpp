#include "core/QuietRelease.h"

#include <QCoreApplication>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// What is let go of stays through the pause and then goes off the main thread, wherever it was
// let go of.
TEST(QuietRelease, HoldsUntilAPauseThenFreesOffTheMainThread) {
    struct Tracked {
        explicit Tracked(std::atomic<std::thread::id> &where) : freedOn(where) {}
        ~Tracked() { freedOn = std::this_thread::get_id(); }
        std::atomic<std::thread::id> &freedOn;
    };
    std::atomic<std::thread::id> freedOn;
    auto first = std::make_shared<const Tracked>(freedOn);
    const std::weak_ptr<const Tracked> watched = first;
    QuietRelease::release(std::move(first));

    auto fromWorker = std::make_shared<const int>(7);
    const std::weak_ptr<const int> watchedWorker = fromWorker;
    std::thread worker([&] { QuietRelease::release(std::move(fromWorker)); });
    worker.join();

    // Well inside the pause nothing went yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(watched.expired());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.expired() && watchedWorker.expired(); }, 10000));
    EXPECT_NE(freedOn.load(), std::thread::id());
    EXPECT_NE(freedOn.load(), std::this_thread::get_id());
}

} // namespace
