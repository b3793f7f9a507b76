#pragma once

#include "core/Git/OID.h"

// A git object known by its id: a commit or a tag.
class Object {
public:
    virtual ~Object() = default;
    virtual OID oid() const = 0;
};
