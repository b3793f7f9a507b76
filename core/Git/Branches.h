#pragma once

#include "core/Git/BranchType.h"

#include <QString>
#include <QStringList>

class Branch;
class BranchIterator;
class Repository;

// The branches of a repository. Owned by the repository, so it only refers back to it.
class Branches {
public:
    explicit Branches(Repository &repository) : m_repository(repository) {}

    // By full name under "refs/heads/" or "refs/remotes/"; anything else throws invalidSpec.
    Branch get(const QString &refName);
    Branch get(const QString &name, BranchType type);
    QStringList names(BranchType type);
    BranchIterator all(BranchType type);
    // A branch at HEAD's commit.
    Branch create(const QString &name, bool force);
    void remove(const QString &name, BranchType type);

private:
    Repository &m_repository;
};
