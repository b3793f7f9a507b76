#include "core/Git/Tag.h"

#include "core/Git/Tree.h"

#include <utility>

namespace {
const QString tagsPrefix = QStringLiteral("refs/tags/");
}

Tag::Tag(std::shared_ptr<Repository> repository, const QString &name, const OID &oid)
    : m_repository(std::move(repository)),
      m_shortName(name.startsWith(tagsPrefix) ? name.mid(tagsPrefix.size()) : name),
      m_oid(oid) {
    m_name = tagsPrefix + m_shortName;
}

Tree Tag::revTree() const {
    return git_revTree(m_repository, m_name);
}
