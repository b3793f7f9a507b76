#include "core/Git/RevisionIterator.h"

#include "core/Git/Repository.h"

#include <utility>

RevisionIterator::RevisionIterator(std::shared_ptr<Repository> repository, RevwalkPointer pointer)
    : m_repository(std::move(repository)), m_pointer(std::move(pointer)) {}

RevisionIterator::RevisionIterator(RevisionIterator &&) noexcept = default;
RevisionIterator &RevisionIterator::operator=(RevisionIterator &&) noexcept = default;
RevisionIterator::~RevisionIterator() = default;

std::optional<OID> RevisionIterator::next() {
    git_oid id;
    if (git_revwalk_next(&id, m_pointer.get()) != 0)
        return std::nullopt;
    return OID(id);
}
