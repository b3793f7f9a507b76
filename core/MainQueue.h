#pragma once

#include <functional>

// Work for the main thread: a queued call on the Qt event loop of the application.
// Without an application object there is no main loop, and the work is dropped.
class MainQueue {
public:
    // Runs the function on the main thread's event loop, later.
    static void async(std::function<void()> function);
    // Runs the function on the main thread and waits for it; inline when already there.
    // Never call it from a worker the main thread is waiting for.
    static void sync(std::function<void()> function);
    static bool isMainThread();
};
