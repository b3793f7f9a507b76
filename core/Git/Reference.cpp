/*
 * Wraps a libgit2 reference together with its repository. The name and kind are read once at
 * construction; the methods follow the reference to its target, commit or tree, move it, or start
 * a history walk from it. A symbolic reference names another reference, a direct one holds an
 * object id, and the two need different handling when followed or moved.
 */
#include "core/Git/Reference.h"

#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/GitReferenceLookup.h"
#include "core/Git/OID.h"
#include "core/Git/Repository.h"
#include "core/Git/RevisionIterator.h"
#include "core/Git/Tree.h"

#include <utility>

Reference::Reference(std::shared_ptr<Repository> repository, ReferencePointer pointer)
    : m_repository(std::move(repository)), m_pointer(std::move(pointer)) {
    const char *name = git_reference_name(m_pointer.get());
    if (!name)
        throw GitError::notFound(QStringLiteral("Unknown"));
    m_name = QString::fromUtf8(name);
    m_refType = referenceTypeFromGit(git_reference_type(m_pointer.get()));
}

Reference::~Reference() = default;
Reference::Reference(Reference &&) noexcept = default;
Reference &Reference::operator=(Reference &&) noexcept = default;

// Follows a single link: a HEAD that names refs/heads/main gives that branch's reference. A direct
// reference has nothing to follow and throws.
Reference Reference::targetReference() const {
    switch (m_refType) {
    case ReferenceType::symbolic: {
        const QString target = QString::fromUtf8(git_reference_symbolic_target(m_pointer.get()));
        return Reference(m_repository, gitReferenceLookup(m_repository->pointer(), target));
    }
    case ReferenceType::oid:
        throw GitError::invalidReference(QStringLiteral("Unable to dereference symbolic target"),
                                         ReferenceType::symbolic);
    case ReferenceType::invalid:
        break;
    }
    throw GitError::unknownReference(QStringLiteral("Unable to dereference symbolic target"));
}

Commit Reference::targetCommit() const {
    git_object *raw = nullptr;
    // Peeling passes through symbolic references and annotated tags until it meets a commit.
    const int result = git_reference_peel(&raw, m_pointer.get(), GIT_OBJECT_COMMIT);
    // Takes ownership before the result is tested, so the throws below leak nothing.
    CommitPointer slot(gitCast<git_commit>(raw));
    if (result == GIT_ENOTFOUND)
        throw GitError::notFound(QStringLiteral("HEAD"));
    if (result == GIT_EAMBIGUOUS)
        throw GitError::ambiguous(QStringLiteral("HEAD -> target"));
    if (result != 0)
        throw gitUnknownError(QStringLiteral("HEAD -> target"), result);
    const git_oid *id = git_commit_id(slot.get());
    if (!id)
        throw GitError::notFound(QStringLiteral("nil"));
    return Commit(m_repository, std::move(slot), OID(*id));
}

void Reference::updateTargetCommit(const Commit &commit, const QString &message) {
    const QByteArray log = message.toUtf8();
    // A symbolic reference never gets an object id as its target: that would make it name a
    // reference called by the id. Move the direct reference it leads to instead.
    ReferencePointer resolved;
    // Borrowed from m_pointer or from resolved, which is declared outside the block so that it
    // lives until the target is set.
    git_reference *direct = m_pointer.get();
    if (m_refType != ReferenceType::oid) {
        git_reference *raw = nullptr;
        const int result = git_reference_resolve(&raw, m_pointer.get());
        resolved.reset(raw);
        // The symbolic reference leads to a branch without commits; the error names that branch
        // where possible.
        if (result == GIT_ENOTFOUND) {
            const char *target = git_reference_symbolic_target(m_pointer.get());
            throw GitError::notFound(target ? QString::fromUtf8(target) : m_name);
        }
        if (result != 0)
            throw gitUnknownError(QStringLiteral("Unable to set (symbolic) target"), result);
        direct = resolved.get();
    }
    const OID target = commit.oid();
    git_reference *raw = nullptr;
    // libgit2 returns the moved reference as a new object. m_pointer keeps the old target, so read
    // the reference again to see the new one.
    const int result = git_reference_set_target(&raw, direct, &target.oid, log.constData());
    const ReferencePointer moved(raw);
    // The reference on disk no longer matches what was loaded, so another writer moved it first
    // and its change is kept.
    if (result == GIT_EMODIFIED)
        throw GitError::modifiedElsewhere(QString::fromUtf8(git_reference_name(direct)));
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to set target"), result);
}

// Goes by name and not through m_pointer.
Tree Reference::revTree() const {
    return git_revTree(m_repository, m_name);
}

RevisionIterator Reference::revWalker() const {
    git_revwalk *raw = nullptr;
    int result = git_revwalk_new(&raw, m_repository->pointer());
    RevwalkPointer walk(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to create rev walker for ") + m_name, result);
    // The walk starts at the commit this name leads to now; nothing is visited until the iterator
    // advances.
    result = git_revwalk_push_ref(walk.get(), m_name.toUtf8().constData());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to set rev walker for ") + m_name, result);
    return RevisionIterator(m_repository, std::move(walk));
}
