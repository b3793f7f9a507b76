#pragma once

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// Makes a result for each of `count` items, side by side on `pool` and on the calling thread, and
// hands each to `take` on the calling thread in the items' order, as soon as it and every one
// before it are made. The calling thread makes items itself whenever the next result is not ready,
// so nothing waits for a pool that is busy or has a single thread. `make` must not throw; it is
// called at most once per item and never after this returns.
template <typename Make, typename Take>
void forEachInOrder(QThreadPool &pool, qsizetype count, Make make, Take take) {
    using Result = decltype(make(qsizetype(0)));
    if (count <= 0)
        return;
    struct Shared {
        explicit Shared(qsizetype count) : results(size_t(count)), count(count) {}
        std::mutex lock;
        std::condition_variable made;
        std::vector<std::optional<Result>> results;
        std::atomic<qsizetype> next{0};
        const qsizetype count;
    };
    const auto shared = std::make_shared<Shared>(count);
    // Claims the next item not yet claimed and makes it; false when none is left.
    const auto makeOne = [](Shared &state, Make &maker) {
        const qsizetype at = state.next.fetch_add(1);
        if (at >= state.count)
            return false;
        Result result = maker(at);
        {
            const std::lock_guard guard(state.lock);
            state.results[size_t(at)] = std::move(result);
        }
        state.made.notify_all();
        return true;
    };
    // The helpers keep the state alive; past the last item they return without calling `make`.
    const qsizetype helpers = std::min<qsizetype>(pool.maxThreadCount(), count - 1);
    for (qsizetype i = 0; i < helpers; ++i) {
        pool.start([shared, make, makeOne]() mutable {
            while (makeOne(*shared, make)) {
            }
        });
    }
    for (qsizetype at = 0; at < count; ++at) {
        for (;;) {
            {
                std::unique_lock guard(shared->lock);
                if (shared->results[size_t(at)])
                    break;
                // Every item is claimed: the one awaited is being made.
                if (shared->next.load() >= count) {
                    shared->made.wait(guard, [&] { return shared->results[size_t(at)].has_value(); });
                    break;
                }
            }
            makeOne(*shared, make);
        }
        std::optional<Result> result;
        {
            const std::lock_guard guard(shared->lock);
            result = std::move(shared->results[size_t(at)]);
            shared->results[size_t(at)].reset();
        }
        take(at, std::move(*result));
    }
}
