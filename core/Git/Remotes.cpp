/*
 * Lists, looks up, creates and deletes the remotes of one repository. A Remote handed out shares
 * ownership of the repository through shared_from_this(), so the repository must already be held
 * by a shared_ptr. get() and create() turn the libgit2 codes they expect for a bad, missing or
 * taken name into GitError kinds of their own; other failures carry the operation in their text.
 */
#include "core/Git/Remotes.h"

#include "core/Git/GitError.h"
#include "core/Git/Remote.h"
#include "core/Git/Repository.h"
#include "core/Git/StringWrapper.h"

QStringList Remotes::remoteNames() {
    git_strarray names{};
    const int result = git_remote_list(&names, m_repository.pointer());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to list remotes"), result);
    const QStringList list = git_strarray_to_strings(names);
    // libgit2 allocated these names, and they can go once they are copied into the list.
    git_strarray_dispose(&names);
    return list;
}

Remote Remotes::get(const QString &remoteName) {
    git_remote *raw = nullptr;
    const int result = git_remote_lookup(&raw, m_repository.pointer(), remoteName.toUtf8().constData());
    // Takes the handle before the checks, so no throw below can leak it.
    RemotePointer slot(raw);
    if (result == GIT_EINVALIDSPEC)
        throw GitError::invalidSpec(remoteName);
    if (result == GIT_ENOTFOUND)
        throw GitError::notFound(remoteName);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to lookup remote ") + remoteName, result);
    return Remote(m_repository.shared_from_this(), std::move(slot), remoteName);
}

Remote Remotes::create(const QString &name, const QUrl &url) {
    git_remote *raw = nullptr;
    const int result = git_remote_create(&raw, m_repository.pointer(), name.toUtf8().constData(),
                                         url.toLocalFile().toUtf8().constData());
    RemotePointer slot(raw);
    if (result == GIT_EEXISTS)
        throw GitError::alreadyExists(name);
    if (result == GIT_EINVALIDSPEC)
        throw GitError::invalidSpec(name);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to create remote ") + name, result);
    return Remote(m_repository.shared_from_this(), std::move(slot), name);
}

// git_remote_delete also removes the remote's remote-tracking branches and configuration entries.
void Remotes::remove(const QString &name) {
    const int result = git_remote_delete(m_repository.pointer(), name.toUtf8().constData());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to remove remote ") + name, result);
}
