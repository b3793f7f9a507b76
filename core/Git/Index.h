#pragma once

#include "core/Git/GitPointer.h"

#include <QString>

#include <memory>

class Commit;
class Repository;
class Signature;

// A repository's index; keeps the repository alive.
class Index {
public:
    Index(std::shared_ptr<Repository> repository, IndexPointer idx);

    git_index *pointer() const { return m_idx.get(); }
    // A commit without parent of what the index holds; HEAD's branch then exists.
    Commit createInitialCommit(const QString &msg, const Signature &signature);

private:
    std::shared_ptr<Repository> m_repository;
    IndexPointer m_idx;
};
