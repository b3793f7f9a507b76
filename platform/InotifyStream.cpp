#include "platform/InotifyStream.h"

#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
    | IN_ATTRIB | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr size_t bufferSize = 64 * 1024;
// Reads per wake-up; a steady stream of changes must not starve the rest of the main loop.
constexpr int readsPerWakeUp = 8;

// Event ids grow across all watchers of the process, so a restarted stream never repeats one.
std::atomic<quint64> g_lastEventId{0};

enum class EntryKind { file, folder, symlink };

struct Entry {
    QString name;
    EntryKind kind;
};

EntryKind kindAt(const QByteArray &nativePath) {
    struct stat st {};
    if (::lstat(nativePath.constData(), &st) != 0)
        return EntryKind::file;
    if (S_ISDIR(st.st_mode))
        return EntryKind::folder;
    if (S_ISLNK(st.st_mode))
        return EntryKind::symlink;
    return EntryKind::file;
}

quint32 kindBit(EntryKind kind) {
    switch (kind) {
    case EntryKind::folder:
        return FileWatcherEvent::itemIsDir;
    case EntryKind::symlink:
        return FileWatcherEvent::itemIsSymlink;
    case EntryKind::file:
        break;
    }
    return FileWatcherEvent::itemIsFile;
}

quint32 itemBits(uint32_t mask) {
    quint32 bits = 0;
    if (mask & IN_CREATE)
        bits |= FileWatcherEvent::itemCreated;
    if (mask & IN_DELETE)
        bits |= FileWatcherEvent::itemRemoved;
    if (mask & (IN_MOVED_FROM | IN_MOVED_TO))
        bits |= FileWatcherEvent::itemRenamed;
    // Attribute changes (extended attributes, dates, modes) count as changes of the item.
    if (mask & (IN_MODIFY | IN_ATTRIB))
        bits |= FileWatcherEvent::itemModified;
    return bits;
}

QString join(const QString &folder, const QString &name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString parentOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool isHiddenName(const QString &name) {
    return name.startsWith(QLatin1Char('.'));
}

// Entries by name, without following symbolic links.
std::vector<Entry> listFolder(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(native.constData()), &::closedir);
    std::vector<Entry> entries;
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        EntryKind kind = EntryKind::file;
        if (entry->d_type == DT_DIR)
            kind = EntryKind::folder;
        else if (entry->d_type == DT_LNK)
            kind = EntryKind::symlink;
        else if (entry->d_type == DT_UNKNOWN)
            kind = kindAt(native + '/' + entry->d_name);
        entries.push_back({QFile::decodeName(entry->d_name), kind});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return entries;
}

// Clears the delivering mark also when a callback throws.
class DeliveringScope {
public:
    explicit DeliveringScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~DeliveringScope() { m_flag = false; }
    DeliveringScope(const DeliveringScope &) = delete;
    DeliveringScope &operator=(const DeliveringScope &) = delete;

private:
    bool &m_flag;
};

} // namespace

InotifyStream::InotifyStream(const QStringList &roots, std::shared_ptr<FileWatcherCallbacks> callbacks)
    : m_callbacks(std::move(callbacks)) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        Log::system(QStringLiteral("File watcher: inotify is not available: ")
                    + posixError(errno).localizedDescription());
        return;
    }
    m_buffer.resize(bufferSize);
    for (const QString &root : roots) {
        if (root.isEmpty())
            continue;
        const QString clean = QDir::cleanPath(root);
        m_roots.append(clean);
        // A folder inside another root was already watched with that root's tree.
        if (m_watchByPath.contains(clean))
            continue;
        if (addWatch(clean, true) != WatchResult::failed)
            scanFolder(clean, 0);
    }
}

InotifyStream::~InotifyStream() {
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void InotifyStream::enable() {
    if (m_notifier || m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &InotifyStream::readEvents);
}

void InotifyStream::readEvents() {
    // Off while reading: a callback that runs a nested event loop must not start another batch
    // before this one is handed on completely.
    m_notifier->setEnabled(false);
    for (int round = 0; round < readsPerWakeUp; ++round) {
        const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t offset = 0; offset < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(m_buffer.data() + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            handle(*event);
            // Stopped by a callback: this object is only deleted later, but must not go on.
            if (m_detached.load())
                return;
        }
    }
    m_notifier->setEnabled(true);
}

void InotifyStream::handle(const inotify_event &event) {
    if (event.mask & IN_Q_OVERFLOW) {
        recoverFromOverflow();
        return;
    }
    const auto found = m_pathByWatch.constFind(event.wd);
    if (found == m_pathByWatch.constEnd())
        return;
    if (event.mask & IN_IGNORED) {
        forget(event.wd);
        return;
    }
    const QString folder = *found;
    if (event.len == 0 || event.name[0] == '\0') {
        // The watched folder itself. Its parent's watch reports the same change, unless it is a
        // root whose parent nobody watches.
        if ((event.mask & IN_ATTRIB) && !m_watchByPath.contains(parentOf(folder)))
            deliver(FileWatcherEvent::itemModified | FileWatcherEvent::itemIsDir, folder);
        return;
    }
    const QString path = join(folder, QFile::decodeName(event.name));
    if (event.mask & IN_ISDIR) {
        handleFolderItem(event.mask, path);
        return;
    }
    const EntryKind kind = kindAt(QFile::encodeName(path)) == EntryKind::symlink
        ? EntryKind::symlink : EntryKind::file;
    deliver(itemBits(event.mask) | kindBit(kind), path);
}

void InotifyStream::handleFolderItem(quint32 mask, const QString &path) {
    const quint32 flags = itemBits(mask) | FileWatcherEvent::itemIsDir;
    const bool enter = !isHiddenName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    if (mask & (IN_CREATE | IN_MOVED_TO)) {
        // Watch first, so that nothing made inside from now on is missed; what was made inside
        // a new folder before its watch existed is found by the scan.
        const bool watched = enter && addWatch(path, false) != WatchResult::failed;
        deliver(flags, path);
        if (watched)
            scanFolder(path, (mask & IN_CREATE) ? FileWatcherEvent::itemCreated : 0);
        return;
    }
    if (mask & IN_MOVED_FROM)
        unwatchTree(path);
    deliver(flags, path);
}

void InotifyStream::deliver(quint32 flags, const QString &path) {
    if (m_detached.load())
        return;
    const quint64 id = ++g_lastEventId;
    const auto callback = m_callbacks->event();
    if (!callback)
        return;
    const FileWatcherEvent event(id, path, flags);
    DeliveringScope scope(m_delivering);
    (*callback)(event);
}

InotifyStream::WatchResult InotifyStream::addWatch(const QString &path, bool isRoot) {
    // Roots may be symbolic links to the real folders; links inside the trees are not followed.
    const uint32_t mask = watchMask | (isRoot ? 0 : IN_DONT_FOLLOW);
    const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), mask);
    if (watch < 0) {
        const int code = errno;
        if (code == ENOSPC && !m_reportedWatchLimit) {
            m_reportedWatchLimit = true;
            Log::system(QStringLiteral("File watcher: the inotify watch limit is reached "
                                       "(fs.inotify.max_user_watches); some folders are not watched"));
        } else if (isRoot && code != ENOENT && code != ENOSPC) {
            Log::system(QStringLiteral("File watcher: cannot watch ") + path + QStringLiteral(": ")
                        + posixError(code).localizedDescription());
        }
        return WatchResult::failed;
    }
    const auto existing = m_pathByWatch.constFind(watch);
    if (existing != m_pathByWatch.constEnd()) {
        if (*existing == path)
            return WatchResult::alreadyWatched;
        // The same folder under a new path: the old path no longer names it.
        const auto old = m_watchByPath.constFind(*existing);
        if (old != m_watchByPath.constEnd() && *old == watch)
            m_watchByPath.erase(old);
    }
    m_pathByWatch.insert(watch, path);
    m_watchByPath.insert(path, watch);
    return WatchResult::added;
}

void InotifyStream::scanFolder(const QString &path, quint32 reportAs) {
    for (const Entry &entry : listFolder(path)) {
        const QString child = join(path, entry.name);
        if (entry.kind == EntryKind::folder && !isHiddenName(entry.name)) {
            const bool watched = addWatch(child, false) != WatchResult::failed;
            if (reportAs != 0)
                deliver(reportAs | FileWatcherEvent::itemIsDir, child);
            if (watched)
                scanFolder(child, reportAs);
        } else if (reportAs != 0) {
            deliver(reportAs | kindBit(entry.kind), child);
        }
    }
}

void InotifyStream::unwatchTree(const QString &path) {
    const QString prefix = join(path, QString());
    for (auto it = m_watchByPath.begin(); it != m_watchByPath.end();) {
        if (it.key() == path || it.key().startsWith(prefix)) {
            ::inotify_rm_watch(m_fd, it.value());
            m_pathByWatch.remove(it.value());
            it = m_watchByPath.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyStream::forget(int watch) {
    const QString path = m_pathByWatch.take(watch);
    const auto it = m_watchByPath.constFind(path);
    if (it != m_watchByPath.constEnd() && *it == watch)
        m_watchByPath.erase(it);
}

void InotifyStream::recoverFromOverflow() {
    // Events were lost, among them perhaps the creation of folders: watch whatever is missing,
    // then let the owner compare the library with the disk.
    for (const QString &root : std::as_const(m_roots)) {
        if (addWatch(root, true) != WatchResult::failed)
            scanFolder(root, 0);
    }
    if (m_detached.load())
        return;
    const auto overflow = m_callbacks->overflow();
    if (!overflow)
        return;
    DeliveringScope scope(m_delivering);
    (*overflow)();
}
