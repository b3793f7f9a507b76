#pragma once

#include "platform/FileWatcherCallbacks.h"
#include "platform/FileWatcherEvent.h"

#include <QStringList>

#include <functional>
#include <memory>

class InotifyStream;

// A stream of file-system events over the trees of a fixed list of folders, one event per file
// or folder, delivered to one callback on the main thread. Only changes after start() arrive.
// When the kernel's queue overflows and events are lost, the overflow callback runs instead, so
// that the owner can compare everything with the disk again.
class FileWatcher {
public:
    using Callback = FileWatcherCallbacks::EventCallback;
    using OverflowCallback = FileWatcherCallbacks::OverflowCallback;

    explicit FileWatcher(QStringList filePaths);
    FileWatcher(QStringList filePaths, Callback callback);
    // Stops the stream: nothing reaches the callbacks after the watcher is gone.
    ~FileWatcher();
    FileWatcher(const FileWatcher &) = delete;
    FileWatcher &operator=(const FileWatcher &) = delete;

    const QStringList &filePaths() const { return m_filePaths; }

    // Read afresh for each event, so a change takes effect with the next one; any thread.
    Callback callback() const;
    void setCallback(Callback callback);
    OverflowCallback overflowCallback() const;
    void setOverflowCallback(OverflowCallback callback);

    // May run on any thread (not concurrently with stop()); delivery is on the main thread.
    // Does nothing when already running, or when inotify cannot be had (logged; stays stopped).
    void start();
    // Does nothing when stopped. A stopped watcher may be started again.
    void stop();
    bool isRunning() const { return m_stream != nullptr; }

private:
    const QStringList m_filePaths;
    std::shared_ptr<FileWatcherCallbacks> m_callbacks;
    std::unique_ptr<InotifyStream> m_stream;
};
