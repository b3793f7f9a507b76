#pragma once

#include <QString>

// Kind of a reference: broken, naming an object id, or naming another reference.
enum class ReferenceType { invalid, oid, symbolic };

// The case's own name, as error texts show it.
QString referenceTypeName(ReferenceType type);
// From libgit2's reference kind: 1 direct, 2 symbolic, anything else invalid.
ReferenceType referenceTypeFromGit(int gitType);
