/*
 * Rolls work tree files back to the versions in a tree, comparing blob ids to decide what to
 * write. expect(), record() and add() collect in m_known, per path, the ids that belong to the
 * operation, and have to run before restore() relies on them. restore() then skips files already
 * right, copies unknown content aside, and deletes or rewrites the rest. It goes path by path and
 * stops at the first error, so earlier paths stay restored.
 */
#include "core/Git/WorkTreeRestore.h"

#include "core/Git/Blob.h"
#include "core/Git/ConflictCopy.h"
#include "core/Git/Diff.h"
#include "core/Git/GitError.h"
#include "core/Git/OID.h"
#include "core/Git/Repository.h"
#include "core/Git/Tree.h"
#include "core/Git/TreeEntry.h"
#include "platform/AtomicFile.h"
#include "platform/PosixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// lstat() does not follow links, so a link whose target is gone still counts as present.
bool present(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

GitError restoreError(const QString &path, const QString &description) {
    return GitError::unknownError(QStringLiteral("Unable to put back ") + path, GIT_ERROR, description);
}

}

WorkTreeRestore::WorkTreeRestore(std::shared_ptr<Repository> repository, QStringList paths)
    : m_repository(std::move(repository)), m_paths(std::move(paths)) {
    // Each path is handled once; add() keeps the list free of duplicates too.
    m_paths.removeDuplicates();
}

QStringList WorkTreeRestore::changedPaths(const Tree &from, const Tree &to) {
    const Diff diff = from.diff(to);
    QStringList paths;
    const size_t count = git_diff_num_deltas(diff.pointer());
    for (size_t i = 0; i < count; ++i) {
        const git_diff_delta *delta = git_diff_get_delta(diff.pointer(), i);
        if (delta->old_file.path)
            paths.append(QString::fromUtf8(delta->old_file.path));
        if (delta->new_file.path)
            paths.append(QString::fromUtf8(delta->new_file.path));
    }
    // A modified file has the same path on both sides of its delta and was appended twice; a delta
    // with two different paths contributes both.
    paths.removeDuplicates();
    return paths;
}

QString WorkTreeRestore::absolute(const QString &path) const {
    const char *workdir = git_repository_workdir(m_repository->pointer());
    // libgit2 ends the work tree's path with a slash, so the relative path can be appended
    // directly.
    return QString::fromUtf8(workdir ? workdir : "") + path;
}

QString WorkTreeRestore::state(const QString &path) const {
    const QString file = absolute(path);
    if (!present(file))
        return {};
    git_oid id;
    // With no path given for the filter rules, libgit2 uses the file's own, so the id is the one
    // the content would get when added, after line-ending conversion for instance.
    const int result = git_repository_hashfile(&id, m_repository->pointer(), QFile::encodeName(file).constData(),
                                               GIT_OBJECT_BLOB, nullptr);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to read ") + path, result);
    return OID(id).sha();
}

void WorkTreeRestore::expect(const Tree &tree) {
    for (const QString &path : std::as_const(m_paths)) {
        const auto entry = tree.entry(path);
        // A path the tree lacks is noted as an empty id, the same value state() gives for a
        // missing file. Ids accumulate: after expect() on two trees, either version counts as
        // known.
        m_known[path].insert(entry ? OID(*git_tree_entry_id(entry->pointer())).sha() : QString());
    }
}

void WorkTreeRestore::record() {
    for (const QString &path : std::as_const(m_paths))
        m_known[path].insert(state(path));
}

void WorkTreeRestore::add(const QString &path) {
    if (!m_paths.contains(path))
        m_paths.append(path);
    // Recorded even if the path was listed before, because the operation has now written new
    // content there.
    m_known[path].insert(state(path));
}

void WorkTreeRestore::restore(const Tree &tree) {
    for (const QString &path : std::as_const(m_paths)) {
        const QString file = absolute(path);
        const auto entry = tree.entry(path);
        const QString wanted = entry ? OID(*git_tree_entry_id(entry->pointer())).sha() : QString();
        const QString current = state(path);
        // Equal ids mean the content is already right; two empty ones mean the file is absent, as
        // it should be.
        if (current == wanted)
            continue;
        // Must happen before the unlink or the write below, which destroy the current content. A
        // path nothing was recorded for has an empty set, so whatever it holds is copied.
        if (!current.isEmpty() && !m_known.value(path).contains(current))
            ConflictCopy::copyBeside(file);
        if (!entry) {
            // The file does exist here: the wanted id is empty and the current one differs from
            // it.
            if (::unlink(QFile::encodeName(file).constData()) != 0)
                throw restoreError(path, posixError(errno).localizedDescription());
            // Folders the operation made for its files go with them; the root stays.
            QDir folder = QFileInfo(file).dir();
            const QString root = QDir(absolute(QString())).absolutePath();
            // The added slash keeps the root itself out of the loop. After removing a/b/c.md this
            // tries a/b, then a, and stops at the first folder that is not empty.
            while (folder.absolutePath().startsWith(root + QLatin1Char('/')) && folder.isEmpty()) {
                // The name is taken before moving up, because rmdir() is called on the parent.
                const QString name = folder.dirName();
                folder.cdUp();
                folder.rmdir(name);
            }
            continue;
        }
        const QByteArray content = m_repository->blobLookup(OID(*git_tree_entry_id(entry->pointer()))).rawContent();
        // The folder may have gone together with the file; an existing one is left as it is.
        QDir().mkpath(QFileInfo(file).path());
        try {
            if (git_tree_entry_filemode(entry->pointer()) == GIT_FILEMODE_LINK) {
                // symlink() fails when something already exists at the path, so the old file or
                // link goes first.
                if (present(file) && ::unlink(QFile::encodeName(file).constData()) != 0)
                    throw posixError(errno);
                // For a link entry the blob's content is the path the link points to.
                if (::symlink(content.constData(), QFile::encodeName(file).constData()) != 0)
                    throw posixError(errno);
            } else {
                AtomicFile::write(file, content);
                if (git_tree_entry_filemode(entry->pointer()) == GIT_FILEMODE_BLOB_EXECUTABLE
                    && ::chmod(QFile::encodeName(file).constData(), 0755) != 0)
                    throw posixError(errno);
            }
        } catch (const PosixError &error) {
            // Callers of restore() get a GitError naming the path, not a bare system error.
            throw restoreError(path, error.localizedDescription());
        }
    }
}
