#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class Remote;
class Repository;

// The remotes of a repository. Owned by the repository, so it only refers back to it.
class Remotes {
public:
    explicit Remotes(Repository &repository) : m_repository(repository) {}

    QStringList remoteNames();
    // Throws notFound or invalidSpec with the name, else unknownError.
    Remote get(const QString &remoteName);
    // The address is a local path.
    Remote create(const QString &name, const QUrl &url);
    void remove(const QString &name);

private:
    Repository &m_repository;
};
