/*
 * Maps libgit2's result codes to GitError kinds, so callers can tell a malformed name from a
 * missing reference; other failures keep their code and message.
 */
#include "core/Git/GitReferenceLookup.h"

#include "core/Git/GitError.h"

ReferencePointer gitReferenceLookup(git_repository *repository, const QString &name) {
    git_reference *raw = nullptr;
    const int result = git_reference_lookup(&raw, repository, name.toUtf8().constData());
    ReferencePointer slot(raw);
    if (result == GIT_EINVALIDSPEC)
        throw GitError::invalidSpec(name);
    if (result == GIT_ENOTFOUND)
        throw GitError::notFound(name);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to lookup reference ") + name, result);
    return slot;
}
