/*
 * Looks up, lists, creates and deletes branches through libgit2, turning its error codes into
 * GitError. Full names are split into a short name and a kind, which the second get() passes to
 * libgit2. Listing goes through a BranchIterator, which names() runs to its end. Branches and
 * iterators handed out share ownership of the repository, so the repository must itself be held by
 * a shared_ptr.
 */
#include "core/Git/Branches.h"

#include "core/Git/Branch.h"
#include "core/Git/BranchIterator.h"
#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/Repository.h"

namespace {
const QString headsPrefix = QStringLiteral("refs/heads/");
const QString remotesPrefix = QStringLiteral("refs/remotes/");
}

Branch Branches::get(const QString &refName) {
    if (refName.startsWith(headsPrefix))
        return get(refName.mid(headsPrefix.size()), BranchType::local);
    // "refs/remotes/origin/main" is looked up as "origin/main" among the remote-tracking branches;
    // the remote's name stays part of the short name.
    if (refName.startsWith(remotesPrefix))
        return get(refName.mid(remotesPrefix.size()), BranchType::remote);
    throw GitError::invalidSpec(refName);
}

Branch Branches::get(const QString &name, BranchType type) {
    git_reference *raw = nullptr;
    const int result = git_branch_lookup(&raw, m_repository.pointer(), name.toUtf8().constData(),
                                         git_convert_branch_type(type));
    // Takes ownership before the result is checked, so the throws below cannot leak a reference.
    ReferencePointer slot(raw);
    if (result == GIT_EINVALIDSPEC)
        throw GitError::invalidSpec(name);
    if (result == GIT_ENOTFOUND)
        throw GitError::notFound(name);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to lookup reference ") + name, result);
    // This constructor asks libgit2 for the kind, so the branch found for kind all still ends up
    // local or remote.
    return Branch(m_repository.shared_from_this(), std::move(slot));
}

QStringList Branches::names(BranchType type) {
    QStringList result;
    BranchIterator iterator = all(type);
    while (auto branch = iterator.next())
        result.append(branch->name());
    return result;
}

BranchIterator Branches::all(BranchType type) {
    git_branch_iterator *raw = nullptr;
    // A failure leaves no iterator, which iterates as empty.
    git_branch_iterator_new(&raw, m_repository.pointer(), git_convert_branch_type(type));
    return BranchIterator(m_repository.shared_from_this(), BranchIteratorPointer(raw));
}

Branch Branches::create(const QString &name, bool force) {
    // The new branch needs a commit to point at, so HEAD is resolved first.
    const Commit commit = m_repository.head().targetCommit();
    git_reference *raw = nullptr;
    // With force an existing branch of that name is moved to the commit; without it libgit2
    // refuses and this throws.
    const int result = git_branch_create(&raw, m_repository.pointer(), name.toUtf8().constData(), commit.pointer(),
                                         force ? 1 : 0);
    ReferencePointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to create branch"), result);
    return Branch(m_repository.shared_from_this(), std::move(slot));
}

void Branches::remove(const QString &name, BranchType type) {
    // Any kind but remote, all included, is looked up as local.
    const git_branch_t kind = type == BranchType::remote ? GIT_BRANCH_REMOTE : GIT_BRANCH_LOCAL;
    git_reference *raw = nullptr;
    int result = git_branch_lookup(&raw, m_repository.pointer(), name.toUtf8().constData(), kind);
    // Deleting the branch does not free the reference object; the slot does that on return and on
    // a throw.
    const ReferencePointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to delete branch"), result);
    // Deleting the checked-out branch fails; say so rather than pretend it went.
    result = git_branch_delete(slot.get());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to delete branch"), result);
}
