#pragma once

#include "core/Git/OID.h"
#include "core/Git/RevisionIterator.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Commit;
class Project;
class Tree;

// Walks the commits reachable from a reference, newest first, and finds those that changed one
// path: a commit whose version of the path differs from its version in every parent (a merge
// that only took one side's version did not change it), or a root commit that holds the path.
// Commits newer than the newest one that holds the path are not listed. The folder's commits
// cache is asked before any tree is read, and what a diff finds is kept there.
class FileHistoryIterator : public RevisionIterator {
public:
    // `ownSpelling`: the path as the file itself is spelled, when that differs from the composed
    // `path`; a commit without the one is looked at under the other. Throws GitError when the
    // walk cannot be made or started at the reference (a HEAD without commits).
    FileHistoryIterator(std::shared_ptr<Repository> repository, QString path, const QString &refspec,
                        std::shared_ptr<Project> project, std::optional<QString> ownSpelling = std::nullopt);

    // The ids of the commits that changed the path, in walk order.
    std::vector<OID> walk();
    // The commit's id when it changed the path. A commit that cannot be read is logged
    // ("Unable to find next OID …") and skipped.
    std::optional<OID> getMatchedOid(const OID &oid);
    // The next commit of the walk that changed the path; none at the end.
    std::optional<OID> next() override;
    // The commit the walk handed out last.
    std::optional<OID> getLast() const { return m_lastFetchedOid; }
    // That commit holds the path.
    bool checkFirstCommit() const;
    // Gives every commit of the walk without an entry in the folder's cache its entry.
    void walkCacheDiff();

private:
    struct Change {
        bool root = false;
        QStringList paths;
    };
    // From the cache when it has the commit, else one diff per parent (kept in the cache).
    Change changes(const OID &oid);
    bool holds(const Tree &tree) const;
    bool touches(const QStringList &paths) const;
    std::vector<OID> allIds();
    void loadCache();

    QStringList m_paths;
    std::shared_ptr<Project> m_project;
    std::optional<OID> m_lastFetchedOid;
    bool m_holding = false;
    bool m_cacheLoaded = false;
};
