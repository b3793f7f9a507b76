#include "core/Business/Project.h"

#include "platform/StandardFolders.h"

#include <QFile>

// The folder's commits cache: the paths each commit changed, kept in a file of its own.

std::optional<QUrl> Project::getCommitsDiffsCache() const {
    const QString support = StandardFolders::applicationSupport();
    if (support.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(support + QStringLiteral("/commitsDiff-") + settingsKey + QStringLiteral(".cache"));
}

void Project::removeCommitsCache() const {
    if (const auto cache = getCommitsDiffsCache())
        QFile::remove(cache->toLocalFile());
}
