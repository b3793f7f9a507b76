#pragma once

#include <chrono>

// While someone waits for an answer (a search keystroke until its list is shown and the editor
// its first hit), background work that can wait (the start-up stages' reads and styling, the
// search's fold) stops between its items, so that on a machine of few processors the answer has
// them. The pause ends with the last hold, or `longest` after the newest began: an answer that
// never comes stops no work for long.
class BackgroundPause {
public:
    static constexpr std::chrono::milliseconds longest{250};

    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

    // For background work, between two of its items: returns once no hold is left or the pause
    // has lasted `longest`. Returns at once on the main thread, which answers. A thread that
    // calls it runs from then on as background work: waking, it does not preempt the main thread.
    static void yield();
};
