#pragma once

#include "core/Git/GitPointer.h"
#include "core/Git/LibGit2Error.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class AuthenticationHandler;
class Blob;
class Branch;
class Branches;
class Commit;
class Head;
class Index;
class Reference;
class Remotes;
class RepositoryManager;
class Signature;
class Statuses;
class Tags;
class Tree;
struct OID;

// One open libgit2 repository. Commits, trees and references made from it keep it alive, so it
// is always shared. Use it from one thread at a time.
class Repository : public std::enable_shared_from_this<Repository> {
public:
    // Wraps an open repository; the repository keeps its manager, and so libgit2, alive.
    Repository(const QUrl &url, std::shared_ptr<RepositoryManager> manager, RepositoryPointer repository);
    virtual ~Repository();
    Repository(const Repository &) = delete;
    Repository &operator=(const Repository &) = delete;

    // The constructors that open, create or clone; all throw GitError.
    static std::shared_ptr<Repository> openAt(const QUrl &url, std::shared_ptr<RepositoryManager> manager);
    // Creates a repository without a first commit.
    static std::shared_ptr<Repository> initAt(const QUrl &url, std::shared_ptr<RepositoryManager> manager,
                                              const Signature &signature, bool bare, bool shared);
    static std::shared_ptr<Repository> cloneFrom(const QUrl &from, const QUrl &at,
                                                 std::shared_ptr<RepositoryManager> manager,
                                                 AuthenticationHandler *authentication);
    // The remote as its address text, which may be the short SSH form "user@host:path".
    static std::shared_ptr<Repository> cloneFrom(const QString &from, const QUrl &at,
                                                 std::shared_ptr<RepositoryManager> manager,
                                                 AuthenticationHandler *authentication);

    const QUrl &url() const { return m_url; }
    git_repository *pointer() const { return m_pointer.get(); }

    virtual Branches &branches();
    virtual Statuses &statuses();
    virtual Tags &tags();
    virtual Remotes &remotes();

    virtual Head head();
    // The branch HEAD names; an unborn HEAD throws notFound with the branch's full name.
    virtual Branch currentBranch();
    virtual std::variant<IndexPointer, LibGit2Error> unsafeIndex();
    // Stages a pathspec and writes the index; nothing on success.
    virtual std::optional<LibGit2Error> add(const QString &path);
    // Sets the address of "origin", giving a new remote the usual fetch refspec so that its
    // branches appear under "refs/remotes/origin/". Failures are only logged.
    virtual void addRemoteOrigin(const QString &path);
    virtual void setWorkTree(const QString &path);
    // Restores one path, relative to the work tree, from the commit; other files stay as they are.
    virtual void checkout(const Commit &commit, const QString &path);

    Commit commitLookup(const OID &oid);
    Tree treeLookup(const OID &oid);
    Blob blobLookup(const OID &oid);
    Reference referenceLookup(const QString &name);

    // A commit of the tree onto HEAD's branch, author and committer the signature at this moment.
    Commit createCommit(const Tree &tree, const std::vector<const Commit *> &parents, const QString &msg,
                        const Signature &signature);
    // Writes the index's tree and commits it onto the parent, or without one.
    Commit createCommit(git_index *idx, const Commit *parent, const QString &msg, const Signature &signature);
    // The tree of the index, written into this repository.
    Tree write(const Index &index);

private:
    friend class RepositoryManager;
    void makeInitialCommit(const Signature &signature);

    QUrl m_url;
    std::shared_ptr<RepositoryManager> m_manager;
    RepositoryPointer m_pointer;
    std::unique_ptr<Branches> m_branches;
    std::unique_ptr<Statuses> m_statuses;
    std::unique_ptr<Tags> m_tags;
    std::unique_ptr<Remotes> m_remotes;
};
