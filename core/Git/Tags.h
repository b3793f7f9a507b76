#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Repository;
class Tag;
class TagIterator;

// The tags of a repository. Owned by the repository, so it only refers back to it.
class Tags {
public:
    explicit Tags(Repository &repository) : m_repository(repository) {}

    // Empty when the tags cannot be listed.
    QStringList names();
    Tag get(const QString &name);
    // A lightweight tag at HEAD's commit.
    Tag create(const QString &name, bool force);
    void remove(const QString &name);
    TagIterator all();
    TagIterator find(const std::optional<QString> &pattern);

private:
    Repository &m_repository;
};
