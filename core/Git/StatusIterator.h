#pragma once

#include "core/Git/GitPointer.h"

#include <memory>
#include <optional>

class Repository;
#include "core/Git/Status.h"

// One pass over a repository's status list; keeps the repository alive while it owns the list.
class StatusIterator {
public:
    // Throws GitError "Unable to list status".
    StatusIterator(std::shared_ptr<Repository> repository, const git_status_options &opt);
    StatusIterator(StatusIterator &&) noexcept;
    StatusIterator &operator=(StatusIterator &&) noexcept;
    virtual ~StatusIterator();

    size_t count() const { return m_count; }
    // The next status; none at the end. An entry that is no single status is logged and ends the
    // pass there.
    virtual std::optional<Status> next();

private:
    std::shared_ptr<Repository> m_repository;
    StatusListPointer m_statuses;
    size_t m_count = 0;
    size_t m_index = 0;
};
