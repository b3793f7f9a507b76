/*
 * Owns one libgit2 repository handle and builds the objects that work on it. openAt(), initAt()
 * and cloneFrom() create the instance with make_shared, which matters because lookups pass
 * shared_from_this() to the commits, trees and references they return, and these keep the
 * repository alive. The collections for branches, statuses, tags and remotes are made on first use
 * and kept. Most failures throw with the libgit2 result, but unsafeIndex() and add() return the
 * error as a value, while addRemoteOrigin() and setWorkTree() only log it.
 */
#include "core/Git/Repository.h"

#include "core/Git/AuthenticationHandler.h"
#include "core/Git/Blob.h"
#include "core/Git/Branch.h"
#include "core/Git/Branches.h"
#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/GitReferenceLookup.h"
#include "core/Git/Head.h"
#include "core/Git/Index.h"
#include "core/Git/OID.h"
#include "core/Git/ProgressDelegate.h"
#include "core/Git/RemoteCallbacks.h"
#include "core/Git/Remotes.h"
#include "core/Git/Reference.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Signature.h"
#include "core/Git/Statuses.h"
#include "core/Git/StringWrapper.h"
#include "core/Git/Tags.h"
#include "core/Git/Tree.h"
#include "platform/Log.h"

#include <utility>

namespace {

// Percent-encoded text for addresses and error messages: a space comes out as "%20". Folders given
// to libgit2 go through localPath() instead, which decodes it again.
QString absoluteText(const QUrl &url) {
    return QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded));
}

// A URL that is not a local file gives an empty path.
QByteArray localPath(const QUrl &url) {
    return url.toLocalFile().toUtf8();
}

}

Repository::Repository(const QUrl &url, std::shared_ptr<RepositoryManager> manager, RepositoryPointer repository)
    : m_url(url), m_manager(std::move(manager)), m_pointer(std::move(repository)) {}

Repository::~Repository() = default;

// Opens the repository at this very folder; git_repository_open does not search the parent folders
// for one.
std::shared_ptr<Repository> Repository::openAt(const QUrl &url, std::shared_ptr<RepositoryManager> manager) {
    git_repository *raw = nullptr;
    const int result = git_repository_open(&raw, localPath(url).constData());
    // The owning pointer takes the raw handle before the result is tested, here and in the lookups
    // below, so an exception cannot leak it. After a failure it normally holds null.
    RepositoryPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to open repository, url: ") + absoluteText(url), result);
    return std::make_shared<Repository>(url, std::move(manager), std::move(slot));
}

// Makes no commit: HEAD names a branch that comes into being with the first commit, for instance
// through makeInitialCommit().
std::shared_ptr<Repository> Repository::initAt(const QUrl &url, std::shared_ptr<RepositoryManager> manager,
                                               const Signature &, bool bare, bool shared) {
    git_repository_init_options options;
    git_repository_init_options_init(&options, GIT_REPOSITORY_INIT_OPTIONS_VERSION);
    // Only what is asked for: no default flags such as making missing parent folders.
    options.flags = bare ? GIT_REPOSITORY_INIT_BARE : 0;
    // Zero leaves the file permissions to the process's umask; SHARED_ALL makes the repository
    // writable for the group and readable for everyone.
    options.mode = shared ? GIT_REPOSITORY_INIT_SHARED_ALL : 0;
    git_repository *raw = nullptr;
    const int result = git_repository_init_ext(&raw, localPath(url).constData(), &options);
    RepositoryPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to init repository, url: ") + absoluteText(url)
                                  + QStringLiteral(" (bare ") + (bare ? QStringLiteral("true") : QStringLiteral("false"))
                                  + QStringLiteral(")"),
                              result);
    return std::make_shared<Repository>(url, std::move(manager), std::move(slot));
}

// Hands the address on in encoded form, since the text overload gives it to git_clone as an
// address and not as a decoded path.
std::shared_ptr<Repository> Repository::cloneFrom(const QUrl &from, const QUrl &at,
                                                  std::shared_ptr<RepositoryManager> manager,
                                                  AuthenticationHandler *authentication) {
    return cloneFrom(absoluteText(from), at, std::move(manager), authentication);
}

// Takes text because the short form "user@host:path" does not fit a QUrl. The same unchanged text
// goes to git_clone and to RemoteCallbacks, which reads the port from it.
std::shared_ptr<Repository> Repository::cloneFrom(const QString &from, const QUrl &at,
                                                  std::shared_ptr<RepositoryManager> manager,
                                                  AuthenticationHandler *authentication) {
    git_clone_options options;
    git_clone_options_init(&options, GIT_CLONE_OPTIONS_VERSION);
    options.checkout_opts.checkout_strategy = GIT_CHECKOUT_SAFE;
    options.checkout_opts.progress_cb = ProgressDelegate::checkoutProgressCallback;
    options.fetch_opts.callbacks.transfer_progress = ProgressDelegate::fetchProgressCallback;
    // Lives until git_clone returns.
    RemoteCallbacks callbacks(authentication, from);
    // Sets the payload and the checks but leaves the progress callback assigned above in place.
    callbacks.install(options.fetch_opts.callbacks);
    git_repository *raw = nullptr;
    const int result = git_clone(&raw, from.toUtf8().constData(), localPath(at).constData(), &options);
    RepositoryPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to clone repository, from ") + from + QStringLiteral(" to: ")
                                  + absoluteText(at),
                              result);
    return std::make_shared<Repository>(at, std::move(manager), std::move(slot));
}

void Repository::makeInitialCommit(const Signature &signature) {
    Head head = this->head();
    Index index = head.index();
    index.createInitialCommit(QStringLiteral("Initial commit"), signature);
}

// The reference returned stays valid only as long as this repository does, as with the other three
// collections.
Branches &Repository::branches() {
    if (!m_branches)
        m_branches = std::make_unique<Branches>(*this);
    return *m_branches;
}

Statuses &Repository::statuses() {
    if (!m_statuses)
        m_statuses = std::make_unique<Statuses>(*this);
    return *m_statuses;
}

Tags &Repository::tags() {
    if (!m_tags)
        m_tags = std::make_unique<Tags>(*this);
    return *m_tags;
}

// Remotes holds a plain reference back. A shared_ptr to its own owner would form a cycle, and the
// repository would never be freed.
Remotes &Repository::remotes() {
    if (!m_remotes)
        m_remotes = std::make_unique<Remotes>(*this);
    return *m_remotes;
}

// Looks HEAD up anew on each call, so a Head taken before a checkout or commit is not refreshed by
// later ones.
Head Repository::head() {
    return Head(shared_from_this(), gitReferenceLookup(m_pointer.get(), QStringLiteral("HEAD")));
}

// Follows HEAD one step: when it names "refs/heads/main", the branch is looked up under that name.
Branch Repository::currentBranch() {
    const Reference target = head().targetReference();
    return branches().get(target.name());
}

// Gives either an index handle the caller owns or the error, and does not throw for libgit2
// failures. A missing repository handle yields code -1 without an operation name, as no libgit2
// call was made.
std::variant<IndexPointer, LibGit2Error> Repository::unsafeIndex() {
    if (!m_pointer)
        return LibGit2Error(-1, std::nullopt);
    git_index *raw = nullptr;
    const int result = git_repository_index(&raw, m_pointer.get());
    IndexPointer index(raw);
    if (result != 0)
        return LibGit2Error(result, QStringLiteral("git_repository_index"));
    return index;
}

// Stages the path and saves the index. An empty result means success; otherwise the error names
// the libgit2 call that failed.
std::optional<LibGit2Error> Repository::add(const QString &path) {
    auto indexOrError = unsafeIndex();
    if (auto *error = std::get_if<LibGit2Error>(&indexOrError))
        return *error;
    IndexPointer index = std::move(std::get<IndexPointer>(indexOrError));
    StringWrapper paths({path});
    git_strarray array = paths.strarray();
    // The default flag leaves ignored files out unless they are already tracked. A folder's path
    // takes in the files below it.
    int result = git_index_add_all(index.get(), &array, GIT_INDEX_ADD_DEFAULT, nullptr, nullptr);
    if (result != 0)
        return LibGit2Error(result, QStringLiteral("git_index_add_all"));
    // Until this write the change exists only in memory, and other processes reading the index
    // file would not see it.
    result = git_index_write(index.get());
    if (result != 0)
        return LibGit2Error(result, QStringLiteral("git_index_write"));
    return std::nullopt;
}

// Points "origin" at the path and makes sure it can be fetched from. Problems are only logged, so
// a caller cannot tell from the return whether it worked.
void Repository::addRemoteOrigin(const QString &path) {
    // Has to come before the lookup: this writes the address into the configuration, and a remote
    // without one cannot be looked up.
    if (git_remote_set_url(m_pointer.get(), "origin", path.toUtf8().constData()) != 0) {
        Log::line(QStringLiteral("Remote origin error"));
        return;
    }
    // Without a fetch refspec a fetch makes no "origin/" branches, so the folder could never pull.
    git_remote *raw = nullptr;
    if (git_remote_lookup(&raw, m_pointer.get(), "origin") != 0) {
        Log::line(QStringLiteral("Remote origin error"));
        return;
    }
    const RemotePointer remote(raw);
    // An existing refspec is kept, so calling this again with a new path does not add a second
    // one.
    if (git_remote_refspec_count(remote.get()) > 0)
        return;
    // Maps the server's "refs/heads/main" to the local "refs/remotes/origin/main". The leading
    // plus accepts updates that are not fast-forward, such as a rewritten branch.
    if (git_remote_add_fetch(m_pointer.get(), "origin", "+refs/heads/*:refs/remotes/origin/*") != 0)
        Log::line(QStringLiteral("Remote origin error"));
}

// Stores the path as core.worktree in the configuration. Failures are logged and not reported to
// the caller.
void Repository::setWorkTree(const QString &path) {
    git_config *raw = nullptr;
    if (git_repository_config(&raw, m_pointer.get()) != 0) {
        Log::line(QStringLiteral("Config opening error"));
        return;
    }
    ConfigPointer config(raw);
    if (git_config_set_string(config.get(), "core.worktree", path.toUtf8().constData()) != 0)
        Log::line(QStringLiteral("Core config error"));
}

// Restores one path from the commit into the working tree and index; HEAD stays where it is.
// Forced, so uncommitted changes to that path are overwritten.
void Repository::checkout(const Commit &commit, const QString &path) {
    git_checkout_options options;
    git_checkout_options_init(&options, GIT_CHECKOUT_OPTIONS_VERSION);
    // The path is a file name, not a pattern: a note called "[draft].md" restores that file only.
    options.checkout_strategy = GIT_CHECKOUT_FORCE | GIT_CHECKOUT_DISABLE_PATHSPEC_MATCH;
    StringWrapper paths({path});
    // Limits the checkout to this path; with an empty list the whole tree would be restored. The
    // wrapper must live until the call returns, because the array only points at its strings.
    options.paths = paths.strarray();
    const int result = git_checkout_tree(m_pointer.get(), gitCast<git_object>(commit.pointer()), &options);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to checkout commit path"), result);
}

Commit Repository::commitLookup(const OID &oid) {
    git_commit *raw = nullptr;
    const int result = git_commit_lookup(&raw, m_pointer.get(), &oid.oid);
    CommitPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to lookup commit"), result);
    return Commit(shared_from_this(), std::move(slot), oid);
}

Tree Repository::treeLookup(const OID &oid) {
    git_tree *raw = nullptr;
    const int result = git_tree_lookup(&raw, m_pointer.get(), &oid.oid);
    // A Tree holds its handle as a general git_object, hence the cast; git_object_free releases
    // objects of any kind.
    ObjectPointer slot(gitCast<git_object>(raw));
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to lookup tree"), result);
    return Tree(shared_from_this(), std::move(slot));
}

Blob Repository::blobLookup(const OID &oid) {
    git_blob *raw = nullptr;
    const int result = git_blob_lookup(&raw, m_pointer.get(), &oid.oid);
    BlobPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to lookup blob"), result);
    return Blob(shared_from_this(), std::move(slot));
}

Reference Repository::referenceLookup(const QString &name) {
    return Reference(shared_from_this(), gitReferenceLookup(m_pointer.get(), name));
}

// Writes the commit and moves the branch HEAD names to it. libgit2 refuses unless the first parent
// is that branch's current tip, so the order of `parents` matters: the tip first, then merged
// commits. An empty list makes a root commit, which works only while the branch has no commit.
Commit Repository::createCommit(const Tree &tree, const std::vector<const Commit *> &parents, const QString &msg,
                                const Signature &signature) {
    // Taken once and used as both author and committer, so the two carry the same time.
    const SignaturePointer sig = signature.now();
    // Borrowed handles: the Commit objects in `parents` must stay alive until git_commit_create
    // returns.
    std::vector<const git_commit *> parentHandles;
    parentHandles.reserve(parents.size());
    for (const Commit *parent : parents)
        parentHandles.push_back(parent->pointer());
    git_oid newId;
    const int result = git_commit_create(&newId, m_pointer.get(), "HEAD", sig.get(), sig.get(), "UTF-8",
                                         msg.toUtf8().constData(), tree.gitTree(), parentHandles.size(),
                                         parentHandles.data());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to create commit"), result);
    return commitLookup(OID(newId));
}

// Turns the index into a tree and commits it with at most one parent; null makes a root commit.
Commit Repository::createCommit(git_index *idx, const Commit *parent, const QString &msg,
                                const Signature &signature) {
    git_oid treeId;
    // Writes the tree into the repository the index belongs to, so `idx` must come from this one
    // for the lookup below to find it. An index with unresolved conflicts fails here.
    int result = git_index_write_tree(&treeId, idx);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to write index to tree"), result);
    git_tree *raw = nullptr;
    result = git_tree_lookup(&raw, m_pointer.get(), &treeId);
    ObjectPointer slot(gitCast<git_object>(raw));
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to lookup tree"), result);
    const Tree tree(shared_from_this(), std::move(slot));
    std::vector<const Commit *> parents;
    if (parent)
        parents.push_back(parent);
    return createCommit(tree, parents, msg, signature);
}

// Stores the index as a tree without committing it or moving any reference.
Tree Repository::write(const Index &index) {
    git_oid treeId;
    // Names the target repository explicitly, so this also serves an in-memory index tied to no
    // repository, such as a merge result, where git_index_write_tree would fail.
    int result = git_index_write_tree_to(&treeId, index.pointer(), m_pointer.get());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to write index to repository"), result);
    git_tree *raw = nullptr;
    result = git_tree_lookup(&raw, m_pointer.get(), &treeId);
    ObjectPointer slot(gitCast<git_object>(raw));
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to lookup tree"), result);
    return Tree(shared_from_this(), std::move(slot));
}
