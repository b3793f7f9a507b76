#pragma once

#include "core/Git/GitPointer.h"
#include "core/Git/OID.h"

#include <memory>
#include <optional>

class Repository;

// One pass over a revision walk.
class RevisionIterator {
public:
    RevisionIterator(std::shared_ptr<Repository> repository, RevwalkPointer pointer);
    RevisionIterator(RevisionIterator &&) noexcept;
    RevisionIterator &operator=(RevisionIterator &&) noexcept;
    virtual ~RevisionIterator();

    // The next commit id; none at the end, and also on a failure.
    virtual std::optional<OID> next();

protected:
    git_revwalk *pointer() const { return m_pointer.get(); }
    const std::shared_ptr<Repository> &repository() const { return m_repository; }

private:
    std::shared_ptr<Repository> m_repository;
    RevwalkPointer m_pointer;
};
