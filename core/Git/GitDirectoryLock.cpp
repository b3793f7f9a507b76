/*
 * Keeps the cleaned paths of held directories in one mutex-guarded set for the process; destroying
 * the lock object removes its path.
 */
#include "core/Git/GitDirectoryLock.h"

#include <QDir>
#include <QSet>

#include <mutex>

namespace {

std::mutex &heldLock() {
    static std::mutex mutex;
    return mutex;
}

QSet<QString> &held() {
    static QSet<QString> directories;
    return directories;
}

}

std::optional<GitDirectoryLock> GitDirectoryLock::tryLock(const QString &gitDirectory) {
    const QString key = QDir::cleanPath(gitDirectory);
    std::lock_guard lock(heldLock());
    if (held().contains(key))
        return std::nullopt;
    held().insert(key);
    return GitDirectoryLock(key);
}

GitDirectoryLock::GitDirectoryLock(GitDirectoryLock &&other) noexcept : m_key(std::move(other.m_key)) {
    // An empty key marks a lock that owns nothing. Otherwise the temporary in tryLock() would
    // release the directory and lock the mutex its thread already holds.
    other.m_key.clear();
}

GitDirectoryLock::~GitDirectoryLock() {
    if (m_key.isEmpty())
        return;
    std::lock_guard lock(heldLock());
    held().remove(m_key);
}
