/*
 * Keeps lists of paths by commit id in a hash behind one mutex, and moves them to and from a JSON
 * file. Each public method that touches the hash locks for itself and returns copies, so no
 * reference to the hash leaves the lock. The mutex is not recursive: a method that holds it must
 * not call another that locks. File reading, decoding and writing happen outside the lock, so
 * other threads do not wait for the disk.
 */
#include "core/Git/CommitsCache.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace {

// Accepts {"<id>": ["a.md", "b.md"]} and is all or nothing: a single value that is not an array,
// or a path that is not a string, rejects the whole file. An empty object is valid and gives an
// empty hash.
std::optional<QHash<QString, QStringList>> decode(const QByteArray &bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    QHash<QString, QStringList> entries;
    entries.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isArray())
            return std::nullopt;
        const QJsonArray array = it->toArray();
        QStringList paths;
        paths.reserve(array.size());
        for (const QJsonValue &path : array) {
            if (!path.isString())
                return std::nullopt;
            paths.append(path.toString());
        }
        entries.insert(it.key(), std::move(paths));
    }
    return entries;
}

}

std::optional<QStringList> CommitsCache::entry(const QString &sha) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.constFind(sha);
    if (found == m_entries.constEnd())
        return std::nullopt;
    // Copied while the lock is held, as an insert from another thread could move the entry. An
    // empty list is a known commit without paths, unlike none.
    return *found;
}

bool CommitsCache::contains(const QString &sha) const {
    const std::lock_guard lock(m_mutex);
    return m_entries.contains(sha);
}

void CommitsCache::insert(const QString &sha, QStringList paths) {
    const std::lock_guard lock(m_mutex);
    // Replaces the list of an id that is already there.
    m_entries.insert(sha, std::move(paths));
}

bool CommitsCache::isEmpty() const {
    const std::lock_guard lock(m_mutex);
    return m_entries.isEmpty();
}

qsizetype CommitsCache::size() const {
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

QHash<QString, QStringList> CommitsCache::entries() const {
    const std::lock_guard lock(m_mutex);
    return m_entries;
}

void CommitsCache::loadIfEmpty(const QString &path) {
    // A quick check that spares reading the file. It releases the lock on return, so the answer
    // can be out of date by the time the file is decoded.
    if (!isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    auto read = decode(file.readAll());
    if (!read)
        return;
    const std::lock_guard lock(m_mutex);
    // A walk may have filled it meanwhile; what it found is as good as what the file holds.
    if (m_entries.isEmpty())
        m_entries = std::move(*read);
}

void CommitsCache::write(const QString &path) const {
    // Works on a snapshot: entries inserted after this line are not in the file.
    const QHash<QString, QStringList> copy = entries();
    QJsonObject object;
    for (auto it = copy.begin(); it != copy.end(); ++it)
        object.insert(it.key(), QJsonArray::fromStringList(it.value()));
    AtomicFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}
