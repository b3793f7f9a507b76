#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// A folder's commits cache: per commit id (40 hex digits), the paths whose version in that commit
// differs from their version in every parent. Root commits have no entry. History requests and
// the caching run share it from several threads, so every access takes its lock.
class CommitsCache {
public:
    std::optional<QStringList> entry(const QString &sha) const;
    bool contains(const QString &sha) const;
    void insert(const QString &sha, QStringList paths);
    bool isEmpty() const;
    qsizetype size() const;
    QHash<QString, QStringList> entries() const;

    // Fills an empty cache from the file: a JSON object from commit id to an array of paths. A
    // missing file or any other shape leaves it empty, without a message.
    void loadIfEmpty(const QString &path);
    // The whole cache, written atomically; throws PosixError.
    void write(const QString &path) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, QStringList> m_entries;
};
