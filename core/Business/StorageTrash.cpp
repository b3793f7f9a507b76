// Free places in the library's trash folder.
#include "core/Business/Storage.h"

#include "core/Business/Project.h"
#include "core/Extensions/ExistsAt.h"
#include "core/Extensions/UrlPaths.h"

// Finds a free address in the trash for a file of this name; nothing is created or moved. If
// "plan.md" is taken it tries "plan_0.md", then "plan_1.md", until one is free. Without a trash
// project the result is nullopt.
std::optional<QUrl> Storage::trashItem(const QUrl &url) const {
    const std::shared_ptr<Project> trash = getDefaultTrash();
    if (!trash)
        return std::nullopt;
    const QString base = lastPathComponentWithoutExtension(url);
    const QString ext = pathExtension(url);
    QUrl candidate = appendingPathComponent(trash->url, lastPathComponent(url));
    for (qint64 counter = 0; existsAt(candidate); ++counter)
        candidate = appendingPathComponent(trash->url, base + u'_' + QString::number(counter) + u'.' + ext);
    return candidate;
}
