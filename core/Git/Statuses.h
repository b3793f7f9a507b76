#pragma once

class Repository;
class StatusIterator;

// The work tree's status of a repository. Owned by the repository, so it only refers back to it.
class Statuses {
public:
    explicit Statuses(Repository &repository) : m_repository(repository) {}

    // True only when the status list, ignored and untracked files included, holds no entry.
    bool workingDirectoryClean();
    StatusIterator all();

private:
    Repository &m_repository;
};
