#pragma once

#include <memory>

// Large objects let go of while someone works (a long note's text read from its file, replaced
// at the first key typed into it) are freed on a pool thread once nothing was let go of for a
// moment. Taking apart every run of such a text costs tens of milliseconds of processor time:
// done at once, it takes a processor from the keys being drawn, and the window's next
// allocations stop to merge the chunks it gave back.
class QuietRelease {
public:
    QuietRelease() = delete;

    // How long nothing must be let go of before the objects held go.
    static constexpr int pauseMilliseconds = 1000;

    // Keeps the object until such a pause, then frees it off the main thread. From any thread;
    // without an application object it is freed on a pool thread at once.
    static void release(std::shared_ptr<const void> object);
};
