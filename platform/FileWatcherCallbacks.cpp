/*
 * Holds the two callbacks behind one mutex as shared pointers to constant functions. A reader
 * copies the pointer under the lock and calls it afterwards, so a callback replaced meanwhile
 * lives until that call ends.
 */
#include "platform/FileWatcherCallbacks.h"

#include <utility>

namespace {

template <typename Callback>
std::shared_ptr<const Callback> share(Callback callback) {
    // An empty function becomes null, so readers need to test only the pointer.
    if (!callback)
        return nullptr;
    return std::make_shared<const Callback>(std::move(callback));
}

} // namespace

std::shared_ptr<const FileWatcherCallbacks::EventCallback> FileWatcherCallbacks::event() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_event;
}

void FileWatcherCallbacks::setEvent(EventCallback callback) {
    auto shared = share(std::move(callback));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_event = std::move(shared);
}

std::shared_ptr<const FileWatcherCallbacks::OverflowCallback> FileWatcherCallbacks::overflow() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_overflow;
}

void FileWatcherCallbacks::setOverflow(OverflowCallback callback) {
    auto shared = share(std::move(callback));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overflow = std::move(shared);
}
