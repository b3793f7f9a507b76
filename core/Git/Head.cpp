/*
 * Moves HEAD, index and work tree through libgit2. Switching to a branch or tag takes two steps,
 * first the tree and then HEAD, and each throws on failure, so HEAD is not moved after a failed
 * checkout.
 */
#include "core/Git/Head.h"

#include "core/Git/Branch.h"
#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/Index.h"
#include "core/Git/Repository.h"
#include "core/Git/Tag.h"
#include "core/Git/Tree.h"

#include <utility>

namespace {

void checkoutTree(git_repository *repository, const Tree &tree, const git_checkout_options &options) {
    const int result = git_checkout_tree(repository, tree.object(), &options);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to checkout to tree"), result);
}

// For a name that is not a local branch, such as a tag, libgit2 detaches HEAD at the commit. The
// kind appears just in the error text.
void setHead(git_repository *repository, const QString &name, const QString &kind) {
    const int result = git_repository_set_head(repository, name.toUtf8().constData());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to switch to '") + name + QStringLiteral("' ") + kind, result);
}

}

Index Head::index() const {
    git_index *raw = nullptr;
    const int result = git_repository_index(&raw, repository()->pointer());
    // Owned before the check, then handed to the Index along with the repository.
    IndexPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to init repository index"), result);
    return Index(repository(), std::move(slot));
}

void Head::checkout(const Tree &tree, CheckoutType type) {
    checkoutTree(repository()->pointer(), tree, checkoutOptions(type));
}

void Head::checkout(const Branch &branch, CheckoutType type) {
    checkout(branch.revTree(), type);
    setHead(repository()->pointer(), branch.name(), QStringLiteral("branch"));
}

void Head::checkout(const Tag &tag) {
    checkoutTree(repository()->pointer(), tag.revTree(), checkoutOptions(CheckoutType::safe));
    setHead(repository()->pointer(), tag.name(), QStringLiteral("tag"));
}

// The target is HEAD's own commit, so the branch stays where it is.
void Head::reset(ResetType type) {
    const Commit commit = targetCommit();
    const git_checkout_options options = checkoutOptions(CheckoutType::safe);
    // The cast relies on ResetType having the same numbers as git_reset_t. libgit2 uses the
    // options for a hard reset alone and replaces their strategy, so "safe" does not protect local
    // changes there.
    const int result = git_reset(repository()->pointer(), gitCast<const git_object>(commit.pointer()),
                                 static_cast<git_reset_t>(type), &options);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to reset 'HEAD'"), result);
}
