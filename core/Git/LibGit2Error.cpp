/*
 * Keeps a libgit2 error code with the library's last message, or a fixed text when that is empty.
 */
#include "core/Git/LibGit2Error.h"

#include "core/Git/GitError.h"

LibGit2Error::LibGit2Error(int32_t code, const std::optional<QString> &pointOfFailure) : m_code(code) {
    const QString last = git_error_message();
    m_description = last.isEmpty() ? QStringLiteral("Unknown libgit2 error.") : last;
    if (pointOfFailure)
        m_failureReason = *pointOfFailure + QStringLiteral(" failed.");
}
