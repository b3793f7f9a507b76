#pragma once

#include "core/Git/GitPointer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

class Commit;
class Repository;
class Signature;

// A repository's index; keeps the repository alive.
class Index {
public:
    Index(std::shared_ptr<Repository> repository, IndexPointer idx);
    // The repository's own index; throws GitError.
    explicit Index(std::shared_ptr<Repository> repository);

    git_index *pointer() const { return m_idx.get(); }
    const std::shared_ptr<Repository> &repository() const { return m_repository; }

    // Stages every new, changed and deleted file under the pathspec except the trash, and writes
    // the index. True when anything was staged; failures are only logged.
    bool add(const QString &path);
    bool conflicts() const;

    // A commit without parent of what the index holds; HEAD's branch then exists.
    Commit createInitialCommit(const QString &msg, const Signature &signature);
    // A commit of what the index holds onto HEAD's commit; an unborn HEAD throws notFound("HEAD").
    Commit createCommit(const QString &msg, const Signature &signature);

    // Single entries, by a file's URL inside the work tree or by a path relative to it.
    void addItem(const QUrl &at);
    void addItem(const QByteArray &data, const QString &at);
    void removeItem(const QUrl &at);
    void save();
    void reload();
    void clear();

    // libgit2's add-all callback: skips paths beginning with ".Trash" (any case or accents),
    // counts the others in the int the payload points to.
    static int gitIndexCallback(const char *path, const char *matchedPathspec, void *payload);

private:
    QString workTreePath(const QUrl &at) const;

    std::shared_ptr<Repository> m_repository;
    IndexPointer m_idx;
};
