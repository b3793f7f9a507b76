#pragma once

#include "core/Git/ReferenceType.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>

// The one error every git operation throws; what() is the text the git features show.
class GitError : public std::exception {
public:
    enum class Kind {
        invalidSHA,
        notFound,
        invalidSpec,
        alreadyExists,
        ambiguous,
        invalidReference,
        unknownReference,
        unknownError,
        unableToMerge,
        modifiedElsewhere,
        notImplemented,
        uncommittedConflict,
        noAddedFiles,
    };

    static GitError invalidSHA(const QString &sha);
    static GitError notFound(const QString &ref);
    static GitError invalidSpec(const QString &refName);
    static GitError alreadyExists(const QString &ref);
    static GitError ambiguous(const QString &msg);
    static GitError invalidReference(const QString &msg, ReferenceType type);
    static GitError unknownReference(const QString &msg);
    static GitError unknownError(const QString &msg, int32_t code, const QString &desc);
    static GitError unableToMerge(const QString &msg);
    static GitError modifiedElsewhere(const QString &ref);
    static GitError notImplemented(const QString &msg);
    static GitError uncommittedConflict();
    static GitError noAddedFiles();

    Kind kind() const { return m_kind; }
    // The case's first value under each of its names (sha, ref or msg; invalidSpec keeps the
    // reference name); empty for the two cases without values.
    const QString &sha() const { return m_value; }
    const QString &ref() const { return m_value; }
    const QString &msg() const { return m_value; }
    ReferenceType type() const { return m_type; }
    int32_t code() const { return m_code; }
    const QString &desc() const { return m_desc; }

    QString associatedValue() const;
    // The text to show for anything git work threw: a GitError's own text, else what().
    static QString textOf(const std::exception &error);
    const char *what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const GitError &a, const GitError &b) {
        return a.m_kind == b.m_kind && a.m_value == b.m_value && a.m_type == b.m_type && a.m_code == b.m_code
            && a.m_desc == b.m_desc;
    }

private:
    GitError(Kind kind, QString value = {}, ReferenceType type = ReferenceType::invalid, int32_t code = 0,
             QString desc = {});

    Kind m_kind;
    QString m_value;
    ReferenceType m_type;
    int32_t m_code;
    QString m_desc;
    QByteArray m_what;
};

// libgit2's last error message on this thread, or the empty text when it has none.
QString git_error_message();
// unknownError with the operation's message, the code and libgit2's last error message; read it
// right after the failing call, before any other libgit2 call.
GitError gitUnknownError(const QString &msg, int32_t code);
