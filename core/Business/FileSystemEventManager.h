#pragma once

#include "core/Business/ConflictCopier.h"
#include "platform/FileWatcherEvent.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

class FileEventViews;
class FileVersionProvider;
class FileWatcher;
class Note;
class Storage;

// Keeps the library in step with what other programs do in the note folders: owns the watcher
// over the library's folders and routes each event it delivers to the registry and the views.
// Lives on the main thread; every event is handled there, one at a time.
class FileSystemEventManager {
public:
    // The views are held weakly: view work is skipped once the main window is gone.
    FileSystemEventManager(Storage &storage, std::shared_ptr<FileEventViews> delegate,
                           std::shared_ptr<FileVersionProvider> versions = nullptr);
    ~FileSystemEventManager();
    FileSystemEventManager(const FileSystemEventManager &) = delete;
    FileSystemEventManager &operator=(const FileSystemEventManager &) = delete;

    // A new watcher over observedFolders(); any thread.
    void start();
    void restart();
    // The running watcher keeps the folders it was started with.
    void reloadObservedFolders();
    void resolveConflict(const QUrl &url);
    // Runs when the kernel lost events: the whole library is compared with the disk again.
    void setReconciliation(std::function<void()> reconcile);

    // A snapshot: start-up may take the folders again on a background queue.
    QStringList observedFolders() const;

    static const QStringList textBundleItems;

private:
    void route(const FileWatcherEvent &event);
    void handleDirEvents(const FileWatcherEvent &event);
    void moveHandler(const QUrl &url, const QStringList &pathList);
    void importNote(const QUrl &url);
    void renameNote(const std::shared_ptr<Note> &note);
    void removeNote(const std::shared_ptr<Note> &note);
    void reloadNote(const std::shared_ptr<Note> &note);
    static QUrl handleTextBundle(const QUrl &url);
    void loadEncryptionStatus(const QUrl &url);
    // Something is at the URL, it names a note and its folder is one of `pathList`.
    bool hasArrived(const QUrl &url, const QStringList &pathList) const;
    // Rebuild the list, then select the note the last import or rename asked for.
    void focusImported(const std::shared_ptr<Note> &note);

    Storage &m_storage;
    std::weak_ptr<FileEventViews> m_delegate;
    std::unique_ptr<FileWatcher> m_watcher;
    mutable std::mutex m_foldersLock;
    QStringList m_observedFolders;
    ConflictCopier m_conflicts;
    std::function<void()> m_reconcile;
};
