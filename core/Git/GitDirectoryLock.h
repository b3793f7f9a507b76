#pragma once

#include <QString>

#include <optional>

// Marks a git directory as in use by one folder operation for its whole run. After the git queue
// was restarted, an abandoned operation may still run; work on the new queue asks first and
// leaves a directory that is still held alone instead of working in it at the same time.
class GitDirectoryLock {
public:
    // None while another operation holds the directory.
    static std::optional<GitDirectoryLock> tryLock(const QString &gitDirectory);

    GitDirectoryLock(GitDirectoryLock &&other) noexcept;
    GitDirectoryLock &operator=(GitDirectoryLock &&) = delete;
    GitDirectoryLock(const GitDirectoryLock &) = delete;
    GitDirectoryLock &operator=(const GitDirectoryLock &) = delete;
    ~GitDirectoryLock();

private:
    explicit GitDirectoryLock(QString key) : m_key(std::move(key)) {}
    QString m_key;
};
