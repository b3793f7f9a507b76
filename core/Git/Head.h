#pragma once

#include "core/Git/CheckoutType.h"
#include "core/Git/GitPointer.h"
#include "core/Git/MergeType.h"
#include "core/Git/Reference.h"
#include "core/Git/ResetType.h"

#include <QStringList>

#include <optional>

class Branch;
class Commit;
class Index;
class Signature;
class Tag;
class Tree;
class WorkTreeRestore;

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

    // Merges a fetched branch into HEAD: nothing, a fast-forward or a merge commit. Content
    // conflicts are committed as the merge leaves them, markers included, and a binary file changed
    // on both sides keeps ours with theirs beside it as a conflict copy, so the repository never
    // stays conflicted. Local changes that merging would overwrite throw uncommittedConflict, to be
    // committed first. Any other failure once the merge began writing puts branch, index and the
    // paths it wrote back as they were, keeps an edit saved meanwhile as a conflict copy, and is
    // thrown. True when the branch is now merged.
    bool merge(const Branch &branch, const Signature &signature);
    MergeType analysis(const Branch &branch);
    void fastForward(const Branch &branch);
    bool normalMerge(const Branch &branch, const Signature &signature);
    // Files the resolution writes itself (conflict copies) join `written`, when given.
    bool resolveConflicts(const git_annotated_commit *annotatedCommit, const Signature &signature,
                          WorkTreeRestore *written = nullptr);
    // The conflicted paths; none when the iteration fails.
    static std::optional<QStringList> conflictPaths(git_index *index);

private:
    // Fails with uncommittedConflict when a tracked file has local changes, or an untracked file
    // stands where the branch has one; any other failure of the dry run as itself.
    void requireCleanWorkTree(const Branch &branch);
    // Forces the tree of `after`, which HEAD's branch now names, into the work tree. When that
    // fails, the branch goes back to `before`, index and work tree with it, and the failure is thrown.
    void checkoutMoved(const Commit &before, const Commit &after);
    // Puts the paths a conflicted merge wrote back to `ours` and ends the merge state.
    void abortMerge(const Commit &ours, WorkTreeRestore &written);
};
