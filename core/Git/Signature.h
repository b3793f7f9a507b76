#pragma once

#include "core/Git/GitPointer.h"

#include <QString>

// Name and e-mail of an author or committer.
class Signature {
public:
    Signature(QString name, QString email);
    explicit Signature(const git_signature *sig);

    // A libgit2 signature of this name and e-mail at the current time; throws GitError.
    SignaturePointer now() const;

    QString name;
    QString email;
};
