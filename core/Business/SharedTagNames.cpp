/*
 * Keeps one process-wide set of tag names and hands out its copies, so equal names share one
 * buffer.
 */
#include "core/Business/SharedTagNames.h"

#include <QSet>

#include <mutex>

QString sharedTagName(const QString &tag) {
    static std::mutex lock;
    static QSet<QString> names;
    // The set is shared by all callers, so lookup and insertion happen under one lock.
    const std::lock_guard guard(lock);
    if (const auto found = names.constFind(tag); found != names.cend())
        return *found;
    names.insert(tag);
    return tag;
}

QStringList sharedTagNames(const QStringList &tags) {
    QStringList shared;
    shared.reserve(tags.size());
    for (const QString &tag : tags)
        shared.append(sharedTagName(tag));
    return shared;
}
