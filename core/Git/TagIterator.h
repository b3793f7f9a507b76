#pragma once

#include <git2.h>

#include <memory>
#include <optional>

class Repository;
#include "core/Git/Tag.h"

// One pass over a list of tag names, looking each tag up.
class TagIterator {
public:
    // Takes ownership of the array's strings.
    TagIterator(std::shared_ptr<Repository> repository, git_strarray tagsArray);
    TagIterator(TagIterator &&other) noexcept;
    TagIterator &operator=(TagIterator &&) = delete;
    TagIterator(const TagIterator &) = delete;
    virtual ~TagIterator();

    // The next tag; none at the end, and at the first tag that cannot be looked up.
    virtual std::optional<Tag> next();

private:
    size_t m_index = 0;
    std::shared_ptr<Repository> m_repository;
    git_strarray m_tagsArray;
};
