#pragma once

#include <QString>

#include <cstdint>
#include <optional>

inline constexpr const char *libGit2ErrorDomain = "org.libgit2.libgit2";

// The error object of the two repository operations that answer instead of throwing.
class LibGit2Error {
public:
    // Reads libgit2's last error message now, so make it right after the failing call.
    LibGit2Error(int32_t code, const std::optional<QString> &pointOfFailure);

    QString domain() const { return QString::fromLatin1(libGit2ErrorDomain); }
    int32_t code() const { return m_code; }
    const QString &localizedDescription() const { return m_description; }
    const std::optional<QString> &localizedFailureReason() const { return m_failureReason; }

private:
    int32_t m_code;
    QString m_description;
    std::optional<QString> m_failureReason;
};
