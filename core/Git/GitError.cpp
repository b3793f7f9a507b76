/*
 * Builds every git error through one factory per kind and turns it into display text. The
 * constructor renders that text once, so what() can hand out a pointer without allocating. Failing
 * libgit2 calls go through gitUnknownError(), which adds the library's own message to the
 * caller's.
 */
#include "core/Git/GitError.h"

#include <git2.h>

#include <utility>

GitError::GitError(Kind kind, QString value, ReferenceType type, int32_t code, QString desc)
    : m_kind(kind), m_value(std::move(value)), m_type(type), m_code(code), m_desc(std::move(desc)) {
    // Rendered last, because associatedValue() reads the other members. The bytes live in the
    // object, so the pointer from what() is valid as long as the error is.
    m_what = associatedValue().toUtf8();
}

GitError GitError::invalidSHA(const QString &sha) { return GitError(Kind::invalidSHA, sha); }
GitError GitError::notFound(const QString &ref) { return GitError(Kind::notFound, ref); }
GitError GitError::invalidSpec(const QString &refName) { return GitError(Kind::invalidSpec, refName); }
GitError GitError::alreadyExists(const QString &ref) { return GitError(Kind::alreadyExists, ref); }
GitError GitError::ambiguous(const QString &msg) { return GitError(Kind::ambiguous, msg); }
GitError GitError::invalidReference(const QString &msg, ReferenceType type) {
    return GitError(Kind::invalidReference, msg, type);
}
GitError GitError::unknownReference(const QString &msg) { return GitError(Kind::unknownReference, msg); }
// The reference type is just a filler here to reach the code and description parameters.
GitError GitError::unknownError(const QString &msg, int32_t code, const QString &desc) {
    return GitError(Kind::unknownError, msg, ReferenceType::invalid, code, desc);
}
GitError GitError::unableToMerge(const QString &msg) { return GitError(Kind::unableToMerge, msg); }
GitError GitError::modifiedElsewhere(const QString &ref) { return GitError(Kind::modifiedElsewhere, ref); }
GitError GitError::notImplemented(const QString &msg) { return GitError(Kind::notImplemented, msg); }
GitError GitError::uncommittedConflict() { return GitError(Kind::uncommittedConflict); }
GitError GitError::noAddedFiles() { return GitError(Kind::noAddedFiles); }

// The pointer form of the cast gives null for other exceptions instead of throwing; their text is
// read as UTF-8.
QString GitError::textOf(const std::exception &error) {
    if (const auto *git = dynamic_cast<const GitError *>(&error))
        return git->associatedValue();
    return QString::fromUtf8(error.what());
}

// A new kind needs its own case here, or its text is empty.
QString GitError::associatedValue() const {
    switch (m_kind) {
    case Kind::invalidSHA:
        return QStringLiteral("Invalid sha ") + m_value;
    case Kind::notFound:
        return QStringLiteral("Not found ref ") + m_value;
    case Kind::invalidSpec:
        return QStringLiteral("Invalid spec ") + m_value;
    case Kind::alreadyExists:
        return QStringLiteral("Already exist ref ") + m_value;
    case Kind::ambiguous:
        return QStringLiteral("Ambiguous ") + m_value;
    case Kind::invalidReference:
        return QStringLiteral("Invalid ref ") + m_value + QStringLiteral(" ") + referenceTypeName(m_type);
    case Kind::unknownReference:
        return QStringLiteral("Unknown ref ") + m_value;
    case Kind::unknownError:
        // Message, code and description are joined by spaces: "Unable to reset 'HEAD'", -1 and "x"
        // give "Unable to reset 'HEAD' -1 x". An empty description leaves a trailing space.
        return m_value + QStringLiteral(" ") + QString::number(m_code) + QStringLiteral(" ") + m_desc;
    case Kind::unableToMerge:
        return QStringLiteral("Unable to merge ") + m_value;
    case Kind::modifiedElsewhere:
        return QStringLiteral("Modified error ") + m_value;
    case Kind::notImplemented:
        return QStringLiteral("Not implemented ") + m_value;
    case Kind::uncommittedConflict:
        return QStringLiteral("Uncommitted conflict");
    case Kind::noAddedFiles:
        return QStringLiteral("New files not found");
    }
    return {};
}

// Returns a copy, since a later libgit2 call on this thread may replace the message.
QString git_error_message() {
    const git_error *last = git_error_last();
    if (!last || !last->message)
        return {};
    return QString::fromUtf8(last->message);
}

GitError gitUnknownError(const QString &msg, int32_t code) {
    return GitError::unknownError(msg, code, git_error_message());
}
