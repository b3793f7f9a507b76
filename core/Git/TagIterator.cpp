#include "core/Git/TagIterator.h"

#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "core/Git/Tag.h"
#include "core/Git/Tags.h"

#include <utility>

TagIterator::TagIterator(std::shared_ptr<Repository> repository, git_strarray tagsArray)
    : m_repository(std::move(repository)), m_tagsArray(tagsArray) {}

TagIterator::TagIterator(TagIterator &&other) noexcept
    : m_index(other.m_index), m_repository(std::move(other.m_repository)), m_tagsArray(other.m_tagsArray) {
    other.m_tagsArray = git_strarray{};
}

TagIterator::~TagIterator() {
    // A moved-from iterator owns nothing (and no longer keeps libgit2 alive).
    if (m_tagsArray.strings)
        git_strarray_dispose(&m_tagsArray);
}

std::optional<Tag> TagIterator::next() {
    if (m_index >= m_tagsArray.count)
        return std::nullopt;
    try {
        Tag tag = m_repository->tags().get(QString::fromUtf8(m_tagsArray.strings[m_index]));
        ++m_index;
        return tag;
    } catch (const GitError &) {
        return std::nullopt;
    }
}
