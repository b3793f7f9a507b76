#pragma once

#include "core/Git/BranchType.h"
#include "core/Git/Reference.h"

#include <optional>
#include <utility>

// A local or remote-tracking branch.
class Branch : public Reference {
public:
    // Kind from libgit2: remote-tracking or local.
    Branch(std::shared_ptr<Repository> repository, ReferencePointer pointer);
    Branch(std::shared_ptr<Repository> repository, ReferencePointer pointer, BranchType type);

    BranchType type() const { return m_type; }
    // The name without "refs/heads/" or "refs/remotes/" (a remote branch keeps "origin/");
    // the full name when it has neither. Computed once.
    const QString &shortName() const;
    void setShortName(const QString &shortName) { m_shortName = shortName; }

    // (short name, kind) of a full branch name; throws invalidSpec.
    static std::pair<QString, BranchType> getSpecInfo(const QString &refName, BranchType type);

private:
    BranchType m_type;
    mutable std::optional<QString> m_shortName;
};
