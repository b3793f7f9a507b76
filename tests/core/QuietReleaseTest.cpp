#include "core/QuietRelease.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Spins the main event loop until the condition holds or ten seconds pass.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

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
    ASSERT_TRUE(eventually([&] { return watched.expired() && watchedWorker.expired(); }));
    EXPECT_NE(freedOn.load(), std::thread::id());
    EXPECT_NE(freedOn.load(), std::this_thread::get_id());
}

} // namespace
