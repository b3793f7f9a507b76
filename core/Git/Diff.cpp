#include "core/Git/Diff.h"

#include "core/Git/Repository.h"

#include <utility>

Diff::Diff(std::shared_ptr<Repository> repository, DiffPointer pointer)
    : m_repository(std::move(repository)), m_pointer(std::move(pointer)) {}

Diff::Diff(Diff &&) noexcept = default;
Diff &Diff::operator=(Diff &&) noexcept = default;
Diff::~Diff() = default;
