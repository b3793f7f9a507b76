/*
 * Turns libgit2's numeric reference kinds into the enum the program uses, and that enum into text
 * for messages.
 */
#include "core/Git/ReferenceType.h"

QString referenceTypeName(ReferenceType type) {
    switch (type) {
    case ReferenceType::oid:
        return QStringLiteral("oid");
    case ReferenceType::symbolic:
        return QStringLiteral("symbolic");
    // Listed without a default, so a compiler that checks switches can point out a kind added
    // later.
    case ReferenceType::invalid:
        break;
    }
    return QStringLiteral("invalid");
}

ReferenceType referenceTypeFromGit(int gitType) {
    switch (gitType) {
    case 1:
        return ReferenceType::oid;
    case 2:
        return ReferenceType::symbolic;
    default:
        return ReferenceType::invalid;
    }
}
