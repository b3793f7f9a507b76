#include "core/BackgroundPause.h"

#include "core/MainQueue.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

struct Pause {
    std::mutex lock;
    std::condition_variable ended;
    int holds = 0;
    std::chrono::steady_clock::time_point since;
    // Read without the lock on every item, so that work goes on at full speed with no hold.
    std::atomic<bool> paused{false};
};

Pause &shared() {
    static Pause pause;
    return pause;
}

} // namespace

BackgroundPause::Hold::Hold() {
    Pause &state = shared();
    const std::lock_guard lock(state.lock);
    ++state.holds;
    state.since = std::chrono::steady_clock::now();
    state.paused.store(true, std::memory_order_release);
}

BackgroundPause::Hold::~Hold() {
    Pause &state = shared();
    {
        const std::lock_guard lock(state.lock);
        if (--state.holds > 0)
            return;
        state.paused.store(false, std::memory_order_release);
    }
    state.ended.notify_all();
}

void BackgroundPause::yield() {
    Pause &state = shared();
    if (!state.paused.load(std::memory_order_acquire) || MainQueue::isMainThread())
        return;
    std::unique_lock lock(state.lock);
    // A hold taken meanwhile starts the pause anew.
    while (state.holds > 0 && std::chrono::steady_clock::now() < state.since + longest)
        state.ended.wait_until(lock, state.since + longest);
}
