#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Repository;
class Tree;

// Puts paths of the work tree back as a tree holds them, after a merge or a fast-forward failed
// once it had begun writing. A file holding none of the versions the operation knows of (an edit
// saved meanwhile) is first copied beside itself, so that edit stays. The index is not touched.
class WorkTreeRestore {
public:
    WorkTreeRestore(std::shared_ptr<Repository> repository, QStringList paths);

    // Every path whose entry differs between the trees, as the diff reports it.
    static QStringList changedPaths(const Tree &from, const Tree &to);

    // The tree's versions of the paths are the operation's own.
    void expect(const Tree &tree);
    // What the paths hold now is the operation's own.
    void record();
    // A file the operation wrote: the path joins, with what it holds now.
    void add(const QString &path);
    const QStringList &paths() const { return m_paths; }

    // Throws GitError at the first path it cannot put back.
    void restore(const Tree &tree);

private:
    QString absolute(const QString &path) const;
    // The blob id of what the file holds as 40 hex digits; "" when there is no file.
    QString state(const QString &path) const;

    std::shared_ptr<Repository> m_repository;
    QStringList m_paths;
    QHash<QString, QSet<QString>> m_known;
};
