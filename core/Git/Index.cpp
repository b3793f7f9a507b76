/*
 * Wraps a libgit2 index: entries are staged or removed in memory, then written to disk or turned
 * into commits. The single-entry methods and clear() change only memory until save() is called,
 * while add() writes by itself. Most failures throw a GitError; add() logs them. File URLs pass
 * through workTreePath, as libgit2 wants paths relative to the work tree.
 */
#include "core/Git/Index.h"

#include "core/Extensions/StringPredicates.h"
#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/RelativePath.h"
#include "core/Git/Repository.h"
#include "core/Git/StringWrapper.h"
#include "core/Git/Tree.h"
#include "platform/Log.h"

#include <utility>

Index::Index(std::shared_ptr<Repository> repository, IndexPointer idx)
    : m_repository(std::move(repository)), m_idx(std::move(idx)) {}

// libgit2 hands out one index object per repository, so instances made this way share their
// entries, unsaved changes included.
Index::Index(std::shared_ptr<Repository> repository) : m_repository(std::move(repository)) {
    git_index *raw = nullptr;
    const int result = git_repository_index(&raw, m_repository->pointer());
    m_idx.reset(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to init repository index"), result);
}

int Index::gitIndexCallback(const char *path, const char *, void *payload) {
    // A positive value skips the file, zero stages it, and a negative one would end the whole add.
    // With "a.md" and ".Trash/b.md" the count ends at 1.
    if (startsWith(QString::fromUtf8(path), QStringLiteral(".Trash")))
        return 1;
    ++*static_cast<int *>(payload);
    return 0;
}

bool Index::add(const QString &path) {
    // Counted per call rather than program-wide, so adds in two repositories cannot mix.
    int count = 0;
    StringWrapper paths({path});
    const git_strarray array = paths.strarray();
    if (m_idx) {
        const int result = git_index_add_all(m_idx.get(), &array, GIT_INDEX_ADD_DEFAULT, gitIndexCallback, &count);
        if (result != 0) {
            Log::line(QStringLiteral("git_index_add_all ") + QString::number(result));
        } else {
            const int written = git_index_write(m_idx.get());
            if (written != 0)
                Log::line(QStringLiteral("git_index_write ") + QString::number(written));
        }
    }
    return count > 0;
}

bool Index::conflicts() const {
    return git_index_has_conflicts(m_idx.get()) == 1;
}

Commit Index::createInitialCommit(const QString &msg, const Signature &signature) {
    return m_repository->createCommit(m_idx.get(), nullptr, msg, signature);
}

// The parent is read from HEAD at the time of the call, so a commit made in between is built upon
// and not dropped.
Commit Index::createCommit(const QString &msg, const Signature &signature) {
    const Commit parent = m_repository->head().targetCommit();
    return m_repository->createCommit(m_idx.get(), &parent, msg, signature);
}

// A bare repository has no work tree and gives null here; that and a URL outside the work tree
// both end in notFound.
QString Index::workTreePath(const QUrl &at) const {
    const char *workdir = git_repository_workdir(m_repository->pointer());
    const std::optional<QString> relative =
        workdir ? relativePath(at, QUrl::fromLocalFile(QString::fromUtf8(workdir))) : std::nullopt;
    if (!relative)
        throw GitError::notFound(QString::fromUtf8(at.toEncoded(QUrl::FullyEncoded)));
    return *relative;
}

void Index::addItem(const QUrl &at) {
    // Reads the file from the work tree, so it must exist there.
    const int result = git_index_add_bypath(m_idx.get(), workTreePath(at).toUtf8().constData());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to add item to index"), result);
}

// Stages bytes straight from memory; no file has to exist at the path. The entry only borrows the
// path's characters, so the byte array must live until the call returns.
void Index::addItem(const QByteArray &data, const QString &at) {
    const QByteArray path = at.toUtf8();
    git_index_entry entry{};
    entry.path = path.constData();
    entry.mode = GIT_FILEMODE_BLOB;
    const int result = git_index_add_from_buffer(m_idx.get(), &entry, data.constData(),
                                                 static_cast<size_t>(data.size()));
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to add Data to index"), result);
}

// Only the index entry goes; the file in the work tree stays.
void Index::removeItem(const QUrl &at) {
    const int result = git_index_remove_bypath(m_idx.get(), workTreePath(at).toUtf8().constData());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to remove item to index"), result);
}

void Index::save() {
    const int result = git_index_write(m_idx.get());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to save index"), result);
}

// The forced read discards changes that were not saved.
void Index::reload() {
    const int result = git_index_read(m_idx.get(), 1);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to read index"), result);
}

void Index::clear() {
    const int result = git_index_clear(m_idx.get());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to read index"), result);
}
