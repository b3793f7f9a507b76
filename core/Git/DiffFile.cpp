/*
 * Collects paths during a diff iteration; it returns 0 even for a null delta, because any other
 * value would stop libgit2's iteration.
 */
#include "core/Git/DiffFile.h"

#include "core/Git/CWrapper.h"
#include "core/Git/DiffEntry.h"

#include <QSet>
#include <QString>

int DiffFile::callback(const git_diff_delta *delta, float, void *payload) {
    if (!delta)
        return 0;
    const DiffEntry entry(delta);
    QSet<QString> &paths = CWrapper<QSet<QString>>::from(payload)->object;
    if (entry.oldName)
        paths.insert(*entry.oldName);
    if (entry.newName)
        paths.insert(*entry.newName);
    return 0;
}
