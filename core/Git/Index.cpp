#include "core/Git/Index.h"

#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "core/Git/Tree.h"

#include <utility>

Index::Index(std::shared_ptr<Repository> repository, IndexPointer idx)
    : m_repository(std::move(repository)), m_idx(std::move(idx)) {}

Commit Index::createInitialCommit(const QString &msg, const Signature &signature) {
    git_oid treeId;
    int result = git_index_write_tree(&treeId, m_idx.get());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to write index to tree"), result);
    git_tree *raw = nullptr;
    result = git_tree_lookup(&raw, m_repository->pointer(), &treeId);
    ObjectPointer treeSlot(gitCast<git_object>(raw));
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to lookup tree"), result);
    const Tree tree(m_repository, std::move(treeSlot));
    return m_repository->createCommit(tree, {}, msg, signature);
}
