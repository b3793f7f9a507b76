/*
 * Sorts folders by how deep their paths lie: both public sorts hand their comparison to one
 * template, which pairs each folder with its depth, sorts the pairs and unpacks them.
 */
#include "core/Business/FolderDepthOrder.h"

#include "core/Business/Project.h"

#include <algorithm>
#include <vector>

namespace {
template <typename Before>
QList<std::shared_ptr<Project>> sortedByDepth(QList<std::shared_ptr<Project>> folders, Before before) {
    // Depths are taken once; the comparison then only looks at numbers.
    std::vector<std::pair<int, std::shared_ptr<Project>>> keyed;
    keyed.reserve(folders.size());
    // The depth is read before emplace_back moves the pointer into the pair. Emptying these
    // elements leaves the caller's list alone, since a shared QList detaches for this non-const
    // loop.
    for (auto &folder : folders)
        keyed.emplace_back(folderDepth(*folder), std::move(folder));
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) { return before(a.first, b.first); });
    QList<std::shared_ptr<Project>> result;
    result.reserve(folders.size());
    for (auto &item : keyed)
        result.append(std::move(item.second));
    return result;
}
}

int folderDepth(const Project &folder) {
    return int(folder.url.path(QUrl::FullyDecoded).count(u'/')) + 1;
}

QList<std::shared_ptr<Project>> shallowestFirst(QList<std::shared_ptr<Project>> folders) {
    return sortedByDepth(std::move(folders), std::less<int>());
}

QList<std::shared_ptr<Project>> deepestFirst(QList<std::shared_ptr<Project>> folders) {
    return sortedByDepth(std::move(folders), std::greater<int>());
}
