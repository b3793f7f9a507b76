#include "core/BackgroundPause.h"

#include "core/MainQueue.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <sched.h>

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

// Once per thread: a thread woken from a pause or between its items never preempts one that
// answers the user, as the main thread painting a keystroke's list; its share of the
// processors is unchanged.
void markThisThreadBackground() {
    thread_local bool marked = false;
    if (std::exchange(marked, true))
        return;
    const sched_param unused{};
    // On Linux 0 names the calling thread.
    sched_setscheduler(0, SCHED_BATCH, &unused);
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
    if (MainQueue::isMainThread())
        return;
    markThisThreadBackground();
    Pause &state = shared();
    if (!state.paused.load(std::memory_order_acquire))
        return;
    std::unique_lock lock(state.lock);
    // A hold taken meanwhile starts the pause anew.
    while (state.holds > 0 && std::chrono::steady_clock::now() < state.since + longest)
        state.ended.wait_until(lock, state.since + longest);
}
