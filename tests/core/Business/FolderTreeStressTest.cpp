// The folder tree relinked on one thread while others walk it, bounded in rounds and in time.
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QString makeFolder(const QString &path) {
    QDir().mkpath(path);
    return path;
}

// Every lookup the sidebar, the note list and the search make of the tree.
void walk(Storage &storage) {
    for (const auto &folder : storage.getProjects()) {
        (void)folder->getParent();
        (void)folder->getChildProjects();
        (void)folder->getAllChild();
        (void)folder->isExpandable();
        (void)folder->isVisibleInCommon();
        (void)folder->getNestedPath();
        (void)folder->getNestedLabel();
        if (const std::shared_ptr<Project> parent = folder->parent)
            (void)parent->label;
    }
    (void)storage.getSidebarProjects();
}

} // namespace

TEST(FolderTreeStress, TreeChangesWhileLookupsReadIt) {
    Storage &storage = Storage::shared();
    const QString root = storage.getDefault()->url.toLocalFile() + QStringLiteral("/Tree");
    makeFolder(root + QStringLiteral("/Moving/Inner/Deepest"));
    makeFolder(root + QStringLiteral("/Staying"));
    ASSERT_TRUE(storage.insert(QUrl::fromLocalFile(root), false, true));
    const QUrl moving = QUrl::fromLocalFile(root + QStringLiteral("/Moving"));
    const auto inner = storage.getProjectBy(QUrl::fromLocalFile(root + QStringLiteral("/Moving/Inner")));
    ASSERT_TRUE(inner);

    std::atomic<bool> done{false};
    std::atomic<long> walks{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                walk(storage);
                ++walks;
            }
        });
    }
    QDeadlineTimer deadline(30'000);
    int rounds = 0;
    for (; rounds < 1000 && !deadline.hasExpired(); ++rounds) {
        // The folder leaves the library and comes back at its path: a new object each time.
        storage.removeBy(storage.getProjectBy(moving));
        storage.loadProjectRelations();
        ASSERT_TRUE(storage.insert(moving, false, true));
    }
    done.store(true);
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_GT(rounds, 0);
    EXPECT_GT(walks.load(), 0);

    // Linked once, to the folder registered now.
    const auto top = storage.getProjectBy(QUrl::fromLocalFile(root));
    const auto now = storage.getProjectBy(moving);
    ASSERT_TRUE(top);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->parent, top);
    EXPECT_EQ(inner->parent, now);
    EXPECT_EQ(top->child.count(now), 1);
    qsizetype named = 0;
    for (const auto &child : top->child)
        named += child->url == moving ? 1 : 0;
    EXPECT_EQ(named, 1) << "no folder of an earlier round is left in the tree";
    EXPECT_EQ(inner->getParent(), storage.getDefault());
    EXPECT_EQ(inner->getNestedPath(), QStringLiteral("Tree/Moving/Inner"));
}
