#pragma once

#include "core/Git/GitPointer.h"

#include <QString>

#include <memory>

class AuthenticationHandler;
class Branch;
class Repository;
class Signature;

// One remote of a repository, made per operation; keeps the repository alive. Progress goes
// through the application-wide reporter.
class Remote {
public:
    Remote(std::shared_ptr<Repository> repository, RemotePointer pointer, QString name);
    Remote(Remote &&) noexcept;
    Remote &operator=(Remote &&) noexcept;
    ~Remote();

    const QString &name() const { return m_name; }
    git_remote *pointer() const { return m_pointer.get(); }
    // The address pushes go to: the push address when one is set.
    QString pushUrl() const;
    QString url() const;

    // With the configured refspecs; throws GitError.
    void fetch(AuthenticationHandler *authentication);
    // Fetches, then merges the remote branch into HEAD, signing a merge commit with the signature.
    // Without a remote branch, this remote's copy of the current branch ("origin/main"); a remote
    // without it throws notFound with that name. Throws GitError.
    void pull(const Signature &signature, const Branch *remote, AuthenticationHandler *authentication);
    // Pushes the local branch, not forced, to the remote branch or to the branch of the same name.
    // Fails when the server refuses any reference, too.
    void push(const Branch &local, const Branch *remote, AuthenticationHandler *authentication);

    // The refspec push() sends.
    QString pushRefspec(const Branch &local, const Branch *remote) const;

private:
    std::shared_ptr<Repository> m_repository;
    QString m_name;
    RemotePointer m_pointer;
};
