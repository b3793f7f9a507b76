/*
 * Wraps a libgit2 object that is a tree or can be peeled to one, and answers path lookups and
 * comparisons on it. entry() and diff() go through gitTree(), so a Tree holding a commit works
 * like one holding that commit's tree. git_revTree() keeps the parsed object as it is and leaves
 * the peeling to the first use. New libgit2 objects go into owning pointers before their result is
 * checked, so a throw does not leak them.
 */
#include "core/Git/Tree.h"

#include "core/Git/Diff.h"
#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "core/Git/TreeEntry.h"

#include <utility>

Tree::Tree(std::shared_ptr<Repository> repository, ObjectPointer tree)
    : m_repository(std::move(repository)), m_tree(std::move(tree)) {}

Tree::Tree(Tree &&) noexcept = default;
Tree &Tree::operator=(Tree &&) noexcept = default;
Tree::~Tree() = default;

// The pointer belongs to this object, either to m_tree or to the cached m_peeled, so callers must
// not free it or keep it longer than the Tree.
const git_tree *Tree::gitTree() const {
    if (git_object_type(m_tree.get()) == GIT_OBJECT_TREE)
        return gitCast<const git_tree>(m_tree.get());
    if (!m_peeled) {
        // Reading a commit as a tree would be undefined; take the commit's tree.
        git_object *raw = nullptr;
        const int result = git_object_peel(&raw, m_tree.get(), GIT_OBJECT_TREE);
        ObjectPointer peeled(raw);
        if (result != 0)
            throw gitUnknownError(QStringLiteral("Unable to find tree from commit"), result);
        // Stored only after success: a failed peel throws and is tried again at the next call, a
        // successful one is reused.
        m_peeled = std::move(peeled);
    }
    return gitCast<const git_tree>(m_peeled.get());
}

// The path is relative to the root of the tree and may run through folders, as in "a/b.md".
std::optional<TreeEntry> Tree::entry(const QString &byPath) const {
    git_tree_entry *raw = nullptr;
    const int result = git_tree_entry_bypath(&raw, gitTree(), byPath.toUtf8().constData());
    TreeEntryPointer slot(raw);
    if (result == GIT_ENOTFOUND)
        return std::nullopt;
    if (result != 0)
        throw gitUnknownError(QString(), result);
    return TreeEntry(std::move(slot));
}

Diff Tree::diff(const Tree &other) const {
    git_diff *raw = nullptr;
    // The casts only satisfy the parameter types; the trees are not modified. The null options
    // select libgit2's defaults.
    const int result = git_diff_tree_to_tree(&raw, m_repository->pointer(), const_cast<git_tree *>(gitTree()),
                                             const_cast<git_tree *>(other.gitTree()), nullptr);
    DiffPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("diff"), result);
    return Diff(m_repository, std::move(slot));
}

// A name that parses but cannot be peeled to a tree passes here and throws later, in gitTree().
Tree git_revTree(const std::shared_ptr<Repository> &repository, const QString &referenceName) {
    git_object *raw = nullptr;
    const int result = git_revparse_single(&raw, repository->pointer(), referenceName.toUtf8().constData());
    ObjectPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to find rev-tree for '") + referenceName + QStringLiteral("'"),
                              result);
    return Tree(repository, std::move(slot));
}
