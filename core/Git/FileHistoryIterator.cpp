/*
 * Filters a revision walk down to the commits that changed one path, which may have two spellings.
 * Each id goes through getMatchedOid(), which first waits for a commit that holds the path and
 * then compares the path with the commit's changed paths from changes(). Those come from the
 * project's commits cache or from tree diffs, whose result is stored there. The walker and the
 * holding flag carry over between calls, so ids must arrive in walk order and one object serves
 * one pass.
 */
#include "core/Git/FileHistoryIterator.h"

#include "core/Business/Project.h"
#include "core/Git/Commit.h"
#include "core/Git/Diff.h"
#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "core/Git/Tree.h"
#include "platform/Log.h"

#include <utility>

namespace {

RevwalkPointer startWalk(git_repository *repository, const QString &refspec) {
    git_revwalk *raw = nullptr;
    int result = git_revwalk_new(&raw, repository);
    // Takes ownership before the result is checked, so the throw below cannot leak the walker.
    RevwalkPointer walk(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to create rev walker for '") + refspec + QLatin1Char('\''), result);
    result = git_revwalk_push_ref(walk.get(), refspec.toUtf8().constData());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to set rev walker for '") + refspec + QLatin1Char('\''), result);
    return walk;
}

}

// The repository is copied into the base, not moved, because the neighbouring argument also reads
// it and the order of evaluation is not fixed.
FileHistoryIterator::FileHistoryIterator(std::shared_ptr<Repository> repository, QString path, const QString &refspec,
                                         std::shared_ptr<Project> project, std::optional<QString> ownSpelling)
    : RevisionIterator(repository, startWalk(repository->pointer(), refspec)), m_paths{std::move(path)},
      m_project(std::move(project)) {
    if (ownSpelling && *ownSpelling != m_paths.first())
        m_paths.append(*ownSpelling);
}

// Loads the cache at most once; without a project there is none, and every commit is diffed.
void FileHistoryIterator::loadCache() {
    if (m_cacheLoaded || !m_project)
        return;
    m_cacheLoaded = true;
    m_project->loadCommitsCache();
}

// Drains the walker; a later call on the same object finds it exhausted.
std::vector<OID> FileHistoryIterator::allIds() {
    std::vector<OID> ids;
    git_oid id;
    while (git_revwalk_next(&id, pointer()) == 0)
        ids.emplace_back(id);
    return ids;
}

std::vector<OID> FileHistoryIterator::walk() {
    const std::vector<OID> ids = allIds();
    loadCache();
    std::vector<OID> matched;
    for (const OID &id : ids) {
        if (auto found = getMatchedOid(id))
            matched.push_back(*found);
    }
    return matched;
}

std::optional<OID> FileHistoryIterator::next() {
    loadCache();
    while (const auto id = RevisionIterator::next()) {
        if (auto found = getMatchedOid(*id))
            return found;
    }
    return std::nullopt;
}

bool FileHistoryIterator::holds(const Tree &tree) const {
    for (const QString &path : m_paths) {
        if (tree.entry(path))
            return true;
    }
    return false;
}

bool FileHistoryIterator::touches(const QStringList &paths) const {
    for (const QString &path : m_paths) {
        if (paths.contains(path))
            return true;
    }
    return false;
}

// Remembers the id before testing it, so getLast() and checkFirstCommit() also see commits that
// did not match.
std::optional<OID> FileHistoryIterator::getMatchedOid(const OID &oid) {
    m_lastFetchedOid = oid;
    try {
        if (!m_holding) {
            // Commits newer than the newest one that holds the path are not part of its history.
            if (!holds(repository()->commitLookup(oid).tree()))
                return std::nullopt;
            // From here on commits are judged by their changes alone, so an older commit that
            // deleted the path still matches.
            m_holding = true;
        }
        const Change change = changes(oid);
        // A root commit has no parent to diff against, so holding the path counts as having
        // changed it.
        if (change.root)
            return holds(repository()->commitLookup(oid).tree()) ? std::optional<OID>(oid) : std::nullopt;
        return touches(change.paths) ? std::optional<OID>(oid) : std::nullopt;
    } catch (const GitError &error) {
        Log::line(QStringLiteral("Unable to find next OID ") + error.associatedValue());
        return std::nullopt;
    }
}

// Root commits are reported by flag and not cached. A lookup that throws leaves before the insert,
// so it stores no entry.
FileHistoryIterator::Change FileHistoryIterator::changes(const OID &oid) {
    const QString sha = oid.sha();
    if (m_project) {
        if (auto cached = m_project->commitsCache.entry(sha))
            return {false, std::move(*cached)};
    }
    const Commit commit = repository()->commitLookup(oid);
    const unsigned int parents = git_commit_parentcount(commit.pointer());
    if (parents == 0)
        return {true, {}};
    const Tree tree = commit.tree();
    // Keeps the paths that differ from every parent: a merge with {a, b} against the first and {b,
    // c} against the second gives {b}.
    QSet<QString> common;
    for (unsigned int i = 0; i < parents; ++i) {
        const Tree parentTree = repository()->commitLookup(OID(*git_commit_parent_id(commit.pointer(), i))).tree();
        const QSet<QString> paths = parentTree.diff(tree).paths();
        if (i == 0)
            common = paths;
        else
            common.intersect(paths);
    }
    QStringList paths(common.begin(), common.end());
    if (m_project)
        m_project->commitsCache.insert(sha, paths);
    return {false, std::move(paths)};
}

bool FileHistoryIterator::checkFirstCommit() const {
    if (!m_lastFetchedOid)
        return false;
    try {
        return holds(repository()->commitLookup(*m_lastFetchedOid).tree());
    } catch (const GitError &) {
        return false;
    }
}

// Fills the cache for the whole walk without matching any path; the results of changes() are
// dropped because storing them is the purpose.
void FileHistoryIterator::walkCacheDiff() {
    const std::vector<OID> ids = allIds();
    loadCache();
    if (!m_project)
        return;
    for (const OID &id : ids) {
        if (m_project->commitsCache.contains(id.sha()))
            continue;
        try {
            changes(id);
        } catch (const GitError &) {
            // A commit that cannot be read gets no entry; the next run tries again.
        }
    }
}
