/*
 * Runs fetch, pull and push for one remote through libgit2. Both transfers fill an options struct
 * with ProgressDelegate's callbacks, let a RemoteCallbacks object on the stack add the credential
 * and host-key checks, and turn a non-zero result into an exception. pull() is a fetch() followed
 * by a merge into HEAD, and push() sends the single refspec that pushRefspec() builds.
 */
#include "core/Git/Remote.h"

#include "core/Git/Branch.h"
#include "core/Git/Branches.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/ProgressDelegate.h"
#include "core/Git/RemoteCallbacks.h"
#include "core/Git/Repository.h"
#include "core/Git/StringWrapper.h"

#include <optional>
#include <utility>

Remote::Remote(std::shared_ptr<Repository> repository, RemotePointer pointer, QString name)
    : m_repository(std::move(repository)), m_name(std::move(name)), m_pointer(std::move(pointer)) {}

Remote::Remote(Remote &&) noexcept = default;
Remote &Remote::operator=(Remote &&) noexcept = default;
Remote::~Remote() = default;

QString Remote::url() const {
    const char *address = git_remote_url(m_pointer.get());
    return address ? QString::fromUtf8(address) : QString();
}

QString Remote::pushUrl() const {
    const char *address = git_remote_pushurl(m_pointer.get());
    return address ? QString::fromUtf8(address) : url();
}

void Remote::fetch(AuthenticationHandler *authentication) {
    git_fetch_options options;
    git_fetch_options_init(&options, GIT_FETCH_OPTIONS_VERSION);
    options.callbacks.transfer_progress = ProgressDelegate::fetchProgressCallback;
    // Must stay in scope until git_remote_fetch returns, as libgit2 calls back into it through a
    // raw pointer.
    RemoteCallbacks callbacks(authentication, url());
    callbacks.install(options.callbacks);
    const int result = git_remote_fetch(m_pointer.get(), nullptr, &options, nullptr);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to fetch from remote"), result);
}

void Remote::pull(const Signature &signature, const Branch *remote, AuthenticationHandler *authentication) {
    fetch(authentication);
    // Declared outside the if, so that `remote` still points to a living branch at the merge
    // below.
    std::optional<Branch> tracking;
    if (!remote) {
        const Branch current = m_repository->currentBranch();
        // Looked up after the fetch, since the remote-tracking branch may exist only from then on.
        tracking.emplace(m_repository->branches().get(m_name + QLatin1Char('/') + current.shortName(), BranchType::remote));
        remote = &*tracking;
    }
    m_repository->head().merge(*remote, signature);
}

QString Remote::pushRefspec(const Branch &local, const Branch *remote) const {
    if (remote) {
        // A remote-tracking branch's short name starts with its remote's name, which is no part
        // of the branch's name on the server.
        QString target = remote->shortName();
        const QString prefix = m_name + QLatin1Char('/');
        // For the remote "origin", "origin/fix/a" becomes "fix/a", so a local "refs/heads/main"
        // gives "refs/heads/main:refs/heads/fix/a". A branch that is not remote-tracking keeps its
        // whole short name.
        if (remote->type() == BranchType::remote && target.startsWith(prefix))
            target = target.mid(prefix.size());
        return local.name() + QStringLiteral(":refs/heads/") + target;
    }
    return local.name() + QLatin1Char(':') + local.name();
}

void Remote::push(const Branch &local, const Branch *remote, AuthenticationHandler *authentication) {
    git_push_options options;
    git_push_options_init(&options, GIT_PUSH_OPTIONS_VERSION);
    options.pb_parallelism = 8;
    options.callbacks.push_transfer_progress = ProgressDelegate::pushProgressCallback;
    options.callbacks.pack_progress = ProgressDelegate::packBuilderCallback;
    // Built from the push address, not url(): the two may name different ports, and the port takes
    // part in the host-key check.
    RemoteCallbacks callbacks(authentication, pushUrl());
    callbacks.install(options.callbacks);
    // A git_strarray only points at its strings, so the wrapper has to outlive the push.
    StringWrapper refspecs({pushRefspec(local, remote)});
    const git_strarray array = refspecs.strarray();
    const int result = git_remote_push(m_pointer.get(), &array, &options);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to push to remote"), result);
    // The server's refusal of a reference does not fail the call itself.
    if (!callbacks.rejectedReferences().isEmpty())
        throw GitError::unknownError(QStringLiteral("Unable to push to remote"), GIT_ERROR,
                                     callbacks.rejectedReferences().join(QStringLiteral("; ")));
}
