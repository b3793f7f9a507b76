/*
 * Owns a libgit2 diff together with its repository, and gathers its paths by passing a set through
 * libgit2's untyped payload to the file callback.
 */
#include "core/Git/Diff.h"

#include "core/Git/CWrapper.h"
#include "core/Git/DiffFile.h"
#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "platform/Log.h"

#include <utility>

Diff::Diff(std::shared_ptr<Repository> repository, DiffPointer pointer)
    : m_repository(std::move(repository)), m_pointer(std::move(pointer)) {}

Diff::Diff(Diff &&) noexcept = default;
Diff &Diff::operator=(Diff &&) noexcept = default;
// Members are destroyed in reverse order, so the diff is freed before this reference to its
// repository.
Diff::~Diff() = default;

QSet<QString> Diff::paths() const {
    CWrapper<QSet<QString>> collected{QSet<QString>()};
    if (git_diff_foreach(m_pointer.get(), DiffFile::callback, nullptr, nullptr, nullptr, collected.payload()) != 0)
        Log::line(QStringLiteral("git diff error ") + git_error_message());
    return std::move(collected.object);
}
