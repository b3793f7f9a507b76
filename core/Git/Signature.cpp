#include "core/Git/Signature.h"

#include "core/Git/GitError.h"

#include <utility>

Signature::Signature(QString name, QString email) : name(std::move(name)), email(std::move(email)) {}

Signature::Signature(const git_signature *sig)
    : name(QString::fromUtf8(sig->name)), email(QString::fromUtf8(sig->email)) {}

SignaturePointer Signature::now() const {
    git_signature *sig = nullptr;
    const int result = git_signature_now(&sig, name.toUtf8().constData(), email.toUtf8().constData());
    SignaturePointer owned(sig);
    if (result != 0)
        throw gitUnknownError(QString(), result);
    return owned;
}
