#include "core/Git/StatusIterator.h"

#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "core/Git/Status.h"
#include "platform/Log.h"

#include <utility>

StatusIterator::StatusIterator(std::shared_ptr<Repository> repository, const git_status_options &opt)
    : m_repository(std::move(repository)) {
    git_status_list *raw = nullptr;
    const int result = git_status_list_new(&raw, m_repository->pointer(), &opt);
    m_statuses.reset(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to list status"), result);
    m_count = git_status_list_entrycount(m_statuses.get());
}

StatusIterator::StatusIterator(StatusIterator &&) noexcept = default;
StatusIterator &StatusIterator::operator=(StatusIterator &&) noexcept = default;
StatusIterator::~StatusIterator() = default;

std::optional<Status> StatusIterator::next() {
    if (m_index >= m_count)
        return std::nullopt;
    const git_status_entry *entry = git_status_byindex(m_statuses.get(), m_index);
    ++m_index;
    if (!entry)
        return std::nullopt;
    try {
        return Status(entry);
    } catch (const GitError &error) {
        Log::line(error.associatedValue());
        return std::nullopt;
    }
}
