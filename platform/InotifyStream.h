#pragma once

#include "platform/FileWatcherCallbacks.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class QSocketNotifier;
struct inotify_event;

// The inotify side of a file watcher. inotify watches single folders, so every folder under the
// roots gets a watch of its own, added as folders appear. Folders whose names begin with a dot
// (repositories, caches) are reported but not entered. Events are read on the thread the stream
// lives in, which is the main thread, and handed on one by one in the kernel's order.
class InotifyStream : public QObject {
    Q_OBJECT

public:
    // Opens the instance and watches the trees in the calling thread, so every change after the
    // constructor returns is queued in the kernel even before reading starts.
    InotifyStream(const QStringList &roots, std::shared_ptr<FileWatcherCallbacks> callbacks);
    ~InotifyStream() override;

    bool isValid() const { return m_fd >= 0; }
    // Starts reading; runs on the stream's own thread.
    Q_INVOKABLE void enable();
    // From any thread: no further event is handed on once the one in progress has returned.
    void detach() { m_detached.store(true); }
    // Main thread only: whether a callback of this stream is running now.
    bool isDelivering() const { return m_delivering; }

private:
    enum class WatchResult { added, alreadyWatched, failed };

    void readEvents();
    void handle(const inotify_event &event);
    void handleFolderItem(quint32 mask, const QString &path);
    void deliver(quint32 flags, const QString &path);
    void watchRoot(const QString &root);
    WatchResult addWatch(const QString &path, bool isRoot);
    // Watches the folders below path; reportAs != 0 also hands on every item found with these bits.
    void scanFolder(const QString &path, quint32 reportAs);
    void unwatchTree(const QString &path);
    void forget(int watch);
    void recoverFromOverflow();

    int m_fd = -1;
    QStringList m_roots;
    std::shared_ptr<FileWatcherCallbacks> m_callbacks;
    std::atomic<bool> m_detached{false};
    bool m_delivering = false;
    bool m_reportedWatchLimit = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<int, QString> m_pathByWatch;
    QHash<QString, int> m_watchByPath;
    std::vector<char> m_buffer;
};
