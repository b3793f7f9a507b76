#pragma once

#include "platform/FileWatcherEvent.h"

#include <functional>
#include <memory>
#include <mutex>

// The receivers of a file watcher, shared with its inotify stream. They may be replaced from any
// thread while events arrive on the main thread; each event reads them afresh.
class FileWatcherCallbacks {
public:
    using EventCallback = std::function<void(const FileWatcherEvent &)>;
    using OverflowCallback = std::function<void()>;

    // Shared, so taking a copy per event costs no allocation; empty when none is set.
    std::shared_ptr<const EventCallback> event() const;
    void setEvent(EventCallback callback);
    std::shared_ptr<const OverflowCallback> overflow() const;
    void setOverflow(OverflowCallback callback);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const EventCallback> m_event;
    std::shared_ptr<const OverflowCallback> m_overflow;
};
