#pragma once

#include "core/Git/GitPointer.h"
#include "core/Git/ReferenceType.h"

#include <QString>

#include <memory>

class Commit;
class Repository;
class RevisionIterator;
class Tree;

// A libgit2 reference; keeps its repository alive. Moving the reference does not refresh this
// object: read the reference anew afterwards.
class Reference {
public:
    // Name and kind are read from libgit2; a reference without a name throws notFound("Unknown").
    Reference(std::shared_ptr<Repository> repository, ReferencePointer pointer);
    virtual ~Reference();
    Reference(Reference &&) noexcept;
    Reference &operator=(Reference &&) noexcept;

    const QString &name() const { return m_name; }
    ReferenceType refType() const { return m_refType; }
    const std::shared_ptr<Repository> &repository() const { return m_repository; }
    git_reference *pointer() const { return m_pointer.get(); }

    // The reference a symbolic reference names.
    virtual Reference targetReference() const;
    // The commit the reference leads to; errors name "HEAD" whatever the reference.
    Commit targetCommit() const;
    // Moves the reference to the commit, writing the message into its reflog. A symbolic
    // reference moves the direct reference it resolves to.
    void updateTargetCommit(const Commit &commit, const QString &message);
    // What the name parses to, as the tree-ish of a checkout.
    virtual Tree revTree() const;
    virtual RevisionIterator revWalker() const;

private:
    QString m_name;
    ReferenceType m_refType = ReferenceType::invalid;
    std::shared_ptr<Repository> m_repository;
    ReferencePointer m_pointer;
};
