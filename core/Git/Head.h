#pragma once

#include "core/Git/CheckoutType.h"
#include "core/Git/Reference.h"
#include "core/Git/ResetType.h"

class Branch;
class Index;
class Tag;
class Tree;

// The reference "HEAD". Checkouts report progress through the application-wide reporter.
class Head : public Reference {
public:
    using Reference::Reference;
    // The repository's index.
    Index index() const;

    // Moves work tree and index to the tree; HEAD itself stays. Throws GitError.
    void checkout(const Tree &tree, CheckoutType type);
    // Checks the branch's tree out, then points HEAD at the branch; a failed checkout leaves HEAD.
    void checkout(const Branch &branch, CheckoutType type);
    // A safe checkout of the tag's tree, then HEAD at the tag.
    void checkout(const Tag &tag);
    // Resets to the commit HEAD already leads to.
    void reset(ResetType type);
};
