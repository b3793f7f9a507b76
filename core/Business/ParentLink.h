#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

class Project;

// A folder's link to the folder above it. Weak, since the parent holds its children strongly
// and neither would ever be freed otherwise; guarded, since the tree is linked on one thread
// while others read it. Reads as the parent itself, or as null once that folder is gone.
class ParentLink {
public:
    ParentLink(std::shared_ptr<Project> parent = nullptr) : m_parent(std::move(parent)) {}
    ParentLink(const ParentLink &) = delete;
    ParentLink &operator=(const ParentLink &) = delete;
    ParentLink &operator=(const std::shared_ptr<Project> &parent) {
        const std::lock_guard lock(m_lock);
        m_parent = parent;
        return *this;
    }

    std::shared_ptr<Project> lock() const {
        const std::lock_guard lock(m_lock);
        return m_parent.lock();
    }
    // Take it once and test what you took: the folder above may go between two reads, so there
    // is no test for null and no `->` on the link itself.
    operator std::shared_ptr<Project>() const { return lock(); }

    friend bool operator==(const ParentLink &link, const std::shared_ptr<Project> &project) {
        return link.lock() == project;
    }
    friend bool operator==(const ParentLink &link, std::nullptr_t) { return !link.lock(); }

private:
    mutable std::mutex m_lock;
    std::weak_ptr<Project> m_parent;
};
