/*
 * Tells local branches from remote-tracking ones and cuts the full reference name down to the
 * short one. The kind is settled at construction; shortName() hands it with the name to
 * getSpecInfo() and keeps the result.
 */
#include "core/Git/Branch.h"

#include "core/Git/GitError.h"

#include <utility>

namespace {
const QString headsPrefix = QStringLiteral("refs/heads/");
const QString remotesPrefix = QStringLiteral("refs/remotes/");
}

Branch::Branch(std::shared_ptr<Repository> repository, ReferencePointer pointer)
    : Branch(repository, std::move(pointer), BranchType::local) {
    // The parameter has been moved from by now and hides the accessor of the same name, hence
    // this->.
    m_type = git_reference_is_remote(this->pointer()) == 1 ? BranchType::remote : BranchType::local;
}

Branch::Branch(std::shared_ptr<Repository> repository, ReferencePointer pointer, BranchType type)
    : Reference(std::move(repository), std::move(pointer)), m_type(type) {}

const QString &Branch::shortName() const {
    if (!m_shortName) {
        try {
            m_shortName = getSpecInfo(name(), m_type).first;
        } catch (const GitError &) {
            m_shortName = name();
        }
    }
    return *m_shortName;
}

std::pair<QString, BranchType> Branch::getSpecInfo(const QString &refName, BranchType type) {
    if (type == BranchType::local || refName.startsWith(headsPrefix))
        return {refName.mid(headsPrefix.size()), BranchType::local};
    // For kind all the prefix decides: "refs/remotes/origin/main" gives "origin/main" and remote.
    if (type == BranchType::remote || refName.startsWith(remotesPrefix))
        return {refName.mid(remotesPrefix.size()), BranchType::remote};
    throw GitError::invalidSpec(refName);
}
