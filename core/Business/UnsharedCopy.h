#pragma once

#include <QList>

// A copy of a list with a buffer of its own, for handing to other threads. Qt's copy-on-write
// reads a buffer's share count without ordering, so the owner could change a buffer in place
// right after another thread let go of it, before that thread's last reads are ordered.
template <typename T>
QList<T> unsharedCopy(const QList<T> &list) {
    return QList<T>(list.cbegin(), list.cend());
}
