#include "core/Git/OID.h"

#include "core/Git/GitError.h"

OID OID::withSha(const std::optional<QString> &sha) {
    if (!sha)
        throw GitError::invalidSHA(QStringLiteral("nil"));
    const QByteArray text = sha->toLatin1();
    OID result;
    // git_oid_fromstr would read 40 bytes whatever the text's length.
    if (text.size() != GIT_OID_HEXSZ || git_oid_fromstrn(&result.oid, text.constData(), GIT_OID_HEXSZ) != 0)
        throw GitError::invalidSHA(*sha);
    return result;
}

QString OID::sha() const {
    char text[GIT_OID_HEXSZ + 1] = {};
    git_oid_fmt(text, &oid);
    return QString::fromLatin1(text, GIT_OID_HEXSZ);
}
