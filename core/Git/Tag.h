#pragma once

#include "core/Git/Object.h"

#include <QString>

#include <memory>

class Repository;
class Tree;

// A tag by name and the id its reference points to.
class Tag : public Object {
public:
    // The name may be short or already begin with "refs/tags/".
    Tag(std::shared_ptr<Repository> repository, const QString &name, const OID &oid);

    const QString &name() const { return m_name; }
    const QString &shortName() const { return m_shortName; }
    OID oid() const override { return m_oid; }
    Tree revTree() const;

private:
    std::shared_ptr<Repository> m_repository;
    QString m_name;
    QString m_shortName;
    OID m_oid;
};
