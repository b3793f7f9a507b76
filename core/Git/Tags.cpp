/*
 * Lists, looks up, creates and deletes the tags of one repository through libgit2. Failures of
 * get(), create() and remove() become GitError, while the listing calls answer a failure with an
 * empty result. Tags and iterators are handed the repository by shared_from_this(), which needs it
 * to be held by a shared_ptr already.
 */
#include "core/Git/Tags.h"

#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/Repository.h"
#include "core/Git/StringWrapper.h"
#include "core/Git/Tag.h"
#include "core/Git/TagIterator.h"

namespace {
const QString tagsPrefix = QStringLiteral("refs/tags/");
}

QStringList Tags::names() {
    git_strarray array{};
    if (git_tag_list(&array, m_repository.pointer()) != 0)
        return {};
    // The strings are converted before the dispose below frees the array they live in.
    const QStringList result = git_strarray_to_strings(array);
    git_strarray_dispose(&array);
    return result;
}

Tag Tags::get(const QString &name) {
    // Accepts "v1" as well as "refs/tags/v1", since the lookup needs the full reference name; the
    // returned Tag keeps the name as the caller gave it.
    const QString fullName = name.startsWith(tagsPrefix) ? name : tagsPrefix + name;
    git_reference *raw = nullptr;
    const int result = git_reference_lookup(&raw, m_repository.pointer(), fullName.toUtf8().constData());
    // Takes the reference over before the checks, so a throw below still releases it.
    const ReferencePointer slot(raw);
    if (result == GIT_ENOTFOUND)
        throw GitError::notFound(name);
    if (result == GIT_EINVALIDSPEC)
        throw GitError::invalidSpec(name);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to find tag"), result);
    // The id lies inside the reference, so it must be copied while slot lives. It is null for a
    // symbolic reference, which names another reference instead of an object.
    const git_oid *target = git_reference_target(slot.get());
    if (!target)
        throw GitError::notFound(tagsPrefix + name);
    return Tag(m_repository.shared_from_this(), name, OID(*target));
}

Tag Tags::create(const QString &name, bool force) {
    const Commit commit = m_repository.head().targetCommit();
    git_oid id;
    const int result = git_tag_create_lightweight(&id, m_repository.pointer(), name.toUtf8().constData(),
                                                  gitCast<const git_object>(commit.pointer()), force ? 1 : 0);
    // Reported when the name is taken and force is off; with force the existing tag is replaced.
    if (result == GIT_EEXISTS)
        throw GitError::alreadyExists(tagsPrefix + name);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to create tag"), result);
    return Tag(m_repository.shared_from_this(), name, OID(id));
}

void Tags::remove(const QString &name) {
    const int result = git_tag_delete(m_repository.pointer(), name.toUtf8().constData());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to delete tag"), result);
}

TagIterator Tags::all() {
    return find(std::nullopt);
}

TagIterator Tags::find(const std::optional<QString> &pattern) {
    git_strarray array{};
    const int result = pattern ? git_tag_list_match(&array, pattern->toUtf8().constData(), m_repository.pointer())
                               : git_tag_list(&array, m_repository.pointer());
    // Like names(): a list that cannot be read iterates as empty.
    if (result != 0)
        array = git_strarray{};
    // The iterator now owns the array's strings, so unlike names() this must not dispose them.
    return TagIterator(m_repository.shared_from_this(), array);
}
