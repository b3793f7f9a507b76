/*
 * Checks that folders are sorted by the depth of their path in both directions, and that folders
 * of equal depth keep the order they came in.
 */
#include "core/Business/FolderDepthOrder.h"
#include "core/Business/Project.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<Project> folder(const char *path) {
    return std::make_shared<Project>(QUrl::fromLocalFile(QString::fromUtf8(path)), std::nullopt, false, nullptr,
                                     false, false, true);
}

TEST(FolderDepthOrder, ByDepthKeepingSiblingOrder) {
    const auto deep = folder("/a/b/c");
    const auto ab = folder("/a/b");
    const auto xy = folder("/x/y");
    const auto top = folder("/a");
    // The two names in /a/b give 3, not 2. /x/y ties with it.
    EXPECT_EQ(folderDepth(*ab), 3);
    EXPECT_EQ(shallowestFirst({deep, ab, xy, top}), (QList<std::shared_ptr<Project>>{top, ab, xy, deep}));
    EXPECT_EQ(deepestFirst({top, xy, ab, deep}), (QList<std::shared_ptr<Project>>{deep, xy, ab, top}));
}

} // namespace
