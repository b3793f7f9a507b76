#include "core/Git/OID.h"

#include "core/Git/GitError.h"

#include <algorithm>

OID OID::withSha(const std::optional<QString> &sha) {
    if (!sha)
        throw GitError::invalidSHA(QStringLiteral("nil"));
    // Checked here so that parsing needs no initialised libgit2 (its error state does), and so
    // that no more and no fewer than 40 characters are read.
    const bool hex = sha->size() == GIT_OID_HEXSZ && std::all_of(sha->begin(), sha->end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
    OID result;
    if (!hex || git_oid_fromstrn(&result.oid, sha->toLatin1().constData(), GIT_OID_HEXSZ) != 0)
        throw GitError::invalidSHA(*sha);
    return result;
}

QString OID::sha() const {
    char text[GIT_OID_HEXSZ + 1] = {};
    git_oid_fmt(text, &oid);
    return QString::fromLatin1(text, GIT_OID_HEXSZ);
}
