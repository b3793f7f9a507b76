#pragma once

#include "core/Git/Reference.h"

class Index;

// The reference "HEAD".
class Head : public Reference {
public:
    using Reference::Reference;
    // The repository's index.
    Index index() const;
};
