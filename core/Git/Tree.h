#pragma once

#include "core/Git/GitPointer.h"

#include <QString>

#include <memory>
#include <optional>

class Diff;
class Repository;
#include "core/Git/TreeEntry.h"

// A tree; keeps its repository alive. One made from a reference's name may hold the commit the
// name parses to, which serves as the target of a checkout.
class Tree {
public:
    Tree(std::shared_ptr<Repository> repository, ObjectPointer tree);
    Tree(Tree &&) noexcept;
    Tree &operator=(Tree &&) noexcept;
    ~Tree();

    const git_object *object() const { return m_tree.get(); }
    // The tree itself, peeled from a commit when that is what is held; throws GitError.
    const git_tree *gitTree() const;

    // None when nothing is at the path (also for a path through a file); throws on other failures.
    std::optional<TreeEntry> entry(const QString &byPath) const;
    // From this tree (old side) to the other (new side), without rename detection.
    Diff diff(const Tree &other) const;

private:
    std::shared_ptr<Repository> m_repository;
    ObjectPointer m_tree;
    mutable ObjectPointer m_peeled;
};

// The object a reference's full name parses to, held as a Tree; throws GitError.
Tree git_revTree(const std::shared_ptr<Repository> &repository, const QString &referenceName);
