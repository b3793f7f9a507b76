// The writer queues' settling pause.
#include "core/Business/Storage.h"

#include <chrono>
#include <thread>

void Storage::writerPause() const {
    std::function<void()> pause;
    {
        const std::lock_guard lock(writerPauseLock);
        pause = customWriterPause;
    }
    if (pause)
        pause();
    else
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

void Storage::setWriterPause(std::function<void()> pause) {
    const std::lock_guard lock(writerPauseLock);
    customWriterPause = std::move(pause);
}
