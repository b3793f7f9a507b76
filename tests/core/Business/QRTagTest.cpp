#include "core/Business/QRTag.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

namespace {

QStringList names(const QList<std::shared_ptr<QRTag>> &nodes) {
    QStringList result;
    for (const auto &node : nodes)
        result.append(node->name);
    return result;
}

// A root with the given paths added one after the other, the way the tag list adds them.
std::shared_ptr<QRTag> rootWith(const QStringList &paths) {
    auto root = QRTag::make(QStringLiteral("root"));
    for (const QString &path : paths)
        root->addChild(path, {});
    return root;
}

} // namespace

TEST(QRTag, APathBecomesOneChainWithFullNamesFromTheTop) {
    struct Case {
        const char *path;
        QStringList chain;
        const char *deepestFullName;
    };
    const Case cases[] = {
        {"a/b/c", {"a", "b", "c"}, "a/b/c"},
        {"a//b", {"a", "", "b"}, "a//b"},
        {"a/", {"a", ""}, "a/"},
        {"/a", {"", "a"}, "a"},
        {"plain", {"plain"}, "plain"},
        {"", {""}, ""},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.path);
        const auto top = QRTag::make(QString::fromUtf8(row.path));
        QStringList chain;
        std::shared_ptr<QRTag> node = top;
        while (true) {
            chain.append(node->name);
            if (node->child.isEmpty())
                break;
            ASSERT_EQ(node->child.size(), 1);
            EXPECT_EQ(node->child.first()->getParent(), node);
            node = node->child.first();
        }
        EXPECT_EQ(chain, row.chain);
        EXPECT_EQ(node->getFullName(), QString::fromUtf8(row.deepestFullName));
        EXPECT_EQ(top->getFullName(), row.chain.first());
        EXPECT_EQ(top->getParent(), nullptr);
        EXPECT_FALSE(top->isExpanded);
    }

    // Below the section header, names start after it; the header's own is empty.
    const auto header = QRTag::make(QRTag::headerName() + QStringLiteral("/x/y"));
    EXPECT_EQ(header->getFullName(), QString());
    EXPECT_EQ(header->child.first()->getFullName(), QStringLiteral("x"));
    EXPECT_EQ(header->child.first()->child.first()->getFullName(), QStringLiteral("x/y"));
}

TEST(QRTag, ChildrenGoInLowerCasedOrderAndAMatchingFirstPartIsReported) {
    struct Case {
        QStringList added;
        QStringList children;
    };
    const Case cases[] = {
        // A later equal lower-cased name goes after the earlier one.
        {{"b", "B", "a"}, {"a", "b", "B"}},
        {{"B", "b", "a"}, {"a", "B", "b"}},
        // Case tells names apart.
        {{"work", "Work", "work"}, {"work", "Work"}},
        // Ordinal, not by locale: upper-case letters are lower-cased, other marks keep their code.
        {{"zeta", "Alpha", "_x", "1"}, {"1", "_x", "Alpha", "zeta"}},
        {{"", "a", ""}, {"", "a"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.added.join(u',').toStdString());
        EXPECT_EQ(names(rootWith(row.added)->child), row.children);
    }

    // The completion tells which child, whether it was there and where it went.
    auto root = rootWith({QStringLiteral("m"), QStringLiteral("a")});
    std::shared_ptr<QRTag> reported;
    bool existed = true;
    int at = -1;
    root->addChild(QStringLiteral("k/deeper"), [&](const std::shared_ptr<QRTag> &node, bool found, int index) {
        reported = node;
        existed = found;
        at = index;
    });
    EXPECT_FALSE(existed);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(root->child.at(1), reported);
    EXPECT_EQ(names(reported->child), QStringList{QStringLiteral("deeper")});
    // An existing first part is reported and nothing is added below it.
    root->addChild(QStringLiteral("a/x"), [&](const std::shared_ptr<QRTag> &node, bool found, int index) {
        reported = node;
        existed = found;
        at = index;
    });
    EXPECT_TRUE(existed);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(reported->name, QStringLiteral("a"));
    EXPECT_TRUE(reported->child.isEmpty());

    // The place is worked out over all children, in order or not.
    root->child.swapItemsAt(0, 2);
    const auto probe = QRTag::make(QStringLiteral("b"));
    EXPECT_EQ(root->getChildPosition(*probe), 1);
}

TEST(QRTag, LookupsGoByIdentityAndByPath) {
    auto root = rootWith({QStringLiteral("a/b"), QStringLiteral("c")});
    const auto a = root->child.at(0);
    const auto b = a->child.at(0);
    const auto c = root->child.at(1);

    // get: one level down, by the first part, with case.
    EXPECT_EQ(root->get(QStringLiteral("a/b")), a);
    EXPECT_EQ(root->get(QStringLiteral("A")), nullptr);
    EXPECT_EQ(root->get(QStringLiteral("b")), nullptr);
    // find: the first part stands for the node itself.
    EXPECT_EQ(root->find(QStringLiteral("anything/a/b")), b);
    EXPECT_EQ(root->find(QStringLiteral("root/c")), c);
    EXPECT_EQ(root->find(QStringLiteral("x/a/zz")), nullptr);
    EXPECT_EQ(root->find(QStringLiteral("root")), nullptr);
    a->addChild(QString(), {});
    EXPECT_EQ(a->find(QStringLiteral("a"))->name, QString());

    // Same name, another node: not a child.
    const auto lookalike = QRTag::make(QStringLiteral("c"));
    EXPECT_EQ(root->indexOf(*c), 1);
    EXPECT_EQ(root->indexOf(*lookalike), std::nullopt);
    root->child.append(lookalike);
    root->removeChild(*c);
    EXPECT_EQ(names(root->child), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(root->child.at(1), lookalike);
    root->remove(1);
    EXPECT_EQ(names(root->child), QStringList{QStringLiteral("a")});
    // Leaving a parent keeps the link until it is cleared.
    EXPECT_EQ(c->getParent(), root);
    c->removeParent();
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(c->getFullName(), QStringLiteral("c"));
}

TEST(QRTag, AllChildrenLevelByLevelAndTheOneChildRules) {
    auto root = rootWith({QStringLiteral("A/A1"), QStringLiteral("B/B1")});
    root->child.first()->addChild(QStringLiteral("A2"), {});
    EXPECT_EQ(root->getAllChild(), (QStringList{QStringLiteral("root"), QStringLiteral("root/A"), QStringLiteral("root/B"),
                                                QStringLiteral("root/A/A1"), QStringLiteral("root/A/A2"),
                                                QStringLiteral("root/B/B1")}));

    const auto b = root->child.at(1);
    const auto leaf = b->child.first();
    EXPECT_TRUE(leaf->hasOneChild());
    EXPECT_TRUE(b->hasOneChild());
    EXPECT_FALSE(root->hasOneChild());
    EXPECT_TRUE(leaf->isAlone());
    EXPECT_FALSE(b->isAlone());
    EXPECT_FALSE(root->isAlone());
    EXPECT_TRUE(b->isExpandable());
    EXPECT_FALSE(leaf->isExpandable());

    root->removeAllChild();
    EXPECT_EQ(root->child.size(), 2);
    b->removeAllChild();
    EXPECT_TRUE(b->child.isEmpty());

    // load renames to the first part and adds the rest, keeping parent and children.
    const auto a = root->child.first();
    a->load(QStringLiteral("Z/new"));
    EXPECT_EQ(a->name, QStringLiteral("Z"));
    EXPECT_EQ(names(a->child), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("new")}));
    EXPECT_EQ(a->getParent(), root);
}

TEST(QRTag, AHundredThousandPartsAreBuiltFoundAndFreed) {
    QStringList parts;
    for (int i = 0; i < 100000; ++i)
        parts.append(QString::number(i % 10));
    const QString path = parts.join(u'/');
    {
        auto top = QRTag::make(path);
        const QString below = QStringLiteral("x/") + parts.mid(1).join(u'/');
        const auto deepest = top->find(below);
        ASSERT_NE(deepest, nullptr);
        EXPECT_TRUE(deepest->child.isEmpty());
        EXPECT_EQ(deepest->name, parts.last());
        EXPECT_EQ(deepest->getFullName(), path);
        // The same path added again below a root finds its first part.
        auto root = QRTag::make(QStringLiteral("root"));
        root->addChild(path, {});
        bool existed = false;
        root->addChild(path, [&](const std::shared_ptr<QRTag> &, bool found, int) { existed = found; });
        EXPECT_TRUE(existed);
    }
    SUCCEED();
}
