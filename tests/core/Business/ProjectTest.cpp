#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
QUrl dirUrl(const QString &path) {
    return QUrl::fromLocalFile(path);
}

std::shared_ptr<Project> folderAt(const QString &path, std::shared_ptr<Project> parent = nullptr,
                                  bool isDefault = false) {
    return std::make_shared<Project>(dirUrl(path), std::nullopt, false, std::move(parent), isDefault);
}

void writeFile(const QString &path, const QByteArray &bytes = "text") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}
}

TEST(Project, LabelsOverTheKindsOfFolders) {
    const QString base = TestEnvironment::makeTempDir();
    auto root = folderAt(base + QStringLiteral("/Notes"), nullptr, true);
    auto projects = folderAt(base + QStringLiteral("/Notes/Projects"), root);
    auto sub = folderAt(base + QStringLiteral("/Notes/Projects/Sub"), projects);
    auto bookmark = std::make_shared<Project>(dirUrl(base + QStringLiteral("/Elsewhere")), QStringLiteral("Away"),
                                              false, nullptr, false, true);
    auto trash = std::make_shared<Project>(dirUrl(base + QStringLiteral("/Notes/.Trash")), QStringLiteral("Bin"),
                                           true, root);

    struct Row {
        std::shared_ptr<Project> folder;
        const char *nested;
        const char *full;
    };
    const Row rows[] = {
        {root, "Notes", "Notes"},
        {projects, "Notes › Projects", "tessivar › Projects"},
        {sub, "Notes › Projects › Sub", "tessivar › Sub"},
        {bookmark, "Away", "External › Away"},
        {trash, "Notes › Bin", "Trash"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.folder->getNestedLabel(), QString::fromUtf8(row.nested)) << row.nested;
        EXPECT_EQ(row.folder->getFullLabel(), QString::fromUtf8(row.full)) << row.full;
    }
    EXPECT_EQ(sub->getNestedPath(), QStringLiteral("Projects/Sub"));

    EXPECT_EQ(sub->getParent(), root);
    EXPECT_EQ(root->getParent(), root);
    EXPECT_EQ(bookmark->getParent(), bookmark);
    // A bookmarked root stays its own root even when something links it below another folder.
    bookmark->parent = root;
    EXPECT_EQ(bookmark->getParent(), bookmark);
}

TEST(Project, IdentityIsTheUrl) {
    const QString base = TestEnvironment::makeTempDir();
    auto a = folderAt(base + QStringLiteral("/A"));
    auto b = std::make_shared<Project>(dirUrl(base + QStringLiteral("/./A/")), QStringLiteral("Other"), false);
    auto c = folderAt(base + QStringLiteral("/a"));
    EXPECT_TRUE(*a == *b);
    EXPECT_EQ(qHash(*a), qHash(*b));
    EXPECT_FALSE(*a == *c);
    EXPECT_EQ(b->url, a->url);
    EXPECT_EQ(a->label, QStringLiteral("A"));
}

TEST(Project, ConstructionDefaults) {
    const QString base = TestEnvironment::makeTempDir();
    auto welcome = folderAt(base + QStringLiteral("/Welcome"));
    EXPECT_EQ(welcome->settings.sortBy, SortBy::title);
    EXPECT_EQ(welcome->settings.sortDirection, SortDirection::asc);
    EXPECT_FALSE(welcome->settings.showInCommon);

    // With an archive, the archived settings win over the Welcome defaults.
    welcome->settings = ProjectSettings();
    welcome->settings.sortBy = SortBy::none;
    welcome->saveSettings();
    auto again = folderAt(base + QStringLiteral("/Welcome"));
    EXPECT_EQ(again->settings.sortBy, SortBy::none);
    EXPECT_TRUE(again->settings.showInCommon);

    // The trash never shows in the list of all notes, whatever its archive says.
    auto trashFirst = std::make_shared<Project>(dirUrl(base + QStringLiteral("/Trash")), std::nullopt, true);
    trashFirst->settings.showInCommon = true;
    trashFirst->saveSettings();
    auto trash = std::make_shared<Project>(dirUrl(base + QStringLiteral("/Trash")), std::nullopt, true);
    EXPECT_FALSE(trash->settings.showInCommon);

    auto plain = folderAt(base + QStringLiteral("/Plain"));
    EXPECT_FALSE(plain->isReadyForCacheSaving || plain->isNeededCacheValidation || plain->isExpanded ||
                 plain->isEncrypted || plain->isCloudDrive || plain->password);
    EXPECT_EQ(plain->settingsKey, plain->getSettingsKey());
}

TEST(Project, DefaultFolderTakesTheGlobalOriginWithoutSaving) {
    const QString base = TestEnvironment::makeTempDir();
    UserDefaultsManagement::setGitOrigin(QStringLiteral("git@example.org:all.git"));
    auto root = folderAt(base + QStringLiteral("/Root"), nullptr, true);
    auto other = folderAt(base + QStringLiteral("/Other"));
    UserDefaultsManagement::setGitOrigin(std::nullopt);
    EXPECT_EQ(root->settings.gitOrigin, QStringLiteral("git@example.org:all.git"));
    EXPECT_EQ(other->settings.gitOrigin, std::nullopt);
    EXPECT_FALSE(QFile::exists(StandardFolders::applicationSupport() + u'/' + root->getLongSettingsKey()));
}

TEST(Project, VisibilityFollowsEveryAncestor) {
    const QString base = TestEnvironment::makeTempDir();
    auto root = folderAt(base + QStringLiteral("/R"), nullptr, true);
    auto mid = folderAt(base + QStringLiteral("/R/M"), root);
    auto leaf = folderAt(base + QStringLiteral("/R/M/L"), mid);
    EXPECT_TRUE(leaf->isVisibleInCommon());
    mid->settings.showInCommon = false;
    EXPECT_FALSE(leaf->isVisibleInCommon());
    EXPECT_TRUE(root->isVisibleInCommon());
    mid->settings.showInCommon = true;
    root->settings.showInCommon = false;
    EXPECT_FALSE(leaf->isVisibleInCommon());
}

TEST(Project, AllChildrenDepthFirst) {
    const QString base = TestEnvironment::makeTempDir();
    auto root = folderAt(base + QStringLiteral("/R"));
    EXPECT_EQ(root->getAllChild(), QList<std::shared_ptr<Project>>{root});
    EXPECT_FALSE(root->isExpandable());
    auto a = folderAt(base + QStringLiteral("/R/a"), root);
    auto a1 = folderAt(base + QStringLiteral("/R/a/1"), a);
    auto a2 = folderAt(base + QStringLiteral("/R/a/2"), a);
    auto a11 = folderAt(base + QStringLiteral("/R/a/1/1"), a1);
    auto b = folderAt(base + QStringLiteral("/R/b"), root);
    root->child = {a, b};
    a->child = {a1, a2};
    a1->child = {a11};
    EXPECT_TRUE(root->isExpandable());
    EXPECT_EQ(root->getAllChild(), (QList<std::shared_ptr<Project>>{root, a, a1, a11, a2, b}));
}

TEST(Project, TagsAndFilesOfTheFolder) {
    const QString base = TestEnvironment::makeTempDir();
    auto folder = folderAt(base);
    auto childFolder = folderAt(base + QStringLiteral("/Child"), folder);
    QDir().mkpath(base + QStringLiteral("/Child"));
    writeFile(base + QStringLiteral("/Note.md"));
    writeFile(base + QStringLiteral("/Other.md"));
    writeFile(base + QStringLiteral("/Child/Deep.md"));
    auto note = std::make_shared<Note>(dirUrl(base + QStringLiteral("/Note.md")), folder);
    auto other = std::make_shared<Note>(dirUrl(base + QStringLiteral("/Other.md")), folder);
    auto deep = std::make_shared<Note>(dirUrl(base + QStringLiteral("/Child/Deep.md")), childFolder);
    note->setTags({QStringLiteral("a"), QStringLiteral("b")});
    other->setTags({QStringLiteral("b"), QStringLiteral("c")});
    deep->setTags({QStringLiteral("d")});
    folder->storage.add({note, other, deep});

    QStringList tags = folder->getAllTags();
    tags.sort();
    EXPECT_EQ(tags, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    EXPECT_TRUE(folder->fileExist(QStringLiteral("Note"), QStringLiteral("md")));
    EXPECT_FALSE(folder->fileExist(QStringLiteral("note"), QStringLiteral("md")));
    // The registry knows Note.md, so its other spelling finds the note's own file.
    EXPECT_TRUE(folder->fileExistCaseInsensitive(QStringLiteral("note"), QStringLiteral("md")));
    EXPECT_TRUE(folder->fileExistCaseInsensitive(QStringLiteral("NOTE"), QStringLiteral("MD")));
    EXPECT_FALSE(folder->fileExistCaseInsensitive(QStringLiteral("Missing"), QStringLiteral("md")));
}

TEST(Project, CreateAndRemoveLogTheirFailures) {
    const QString base = TestEnvironment::makeTempDir();
    auto folder = folderAt(base + QStringLiteral("/New/Deeper"));
    folder->create();
    EXPECT_TRUE(QDir(base + QStringLiteral("/New/Deeper")).exists());
    writeFile(base + QStringLiteral("/New/Deeper/n.md"));
    folder->remove();
    EXPECT_FALSE(QDir(base + QStringLiteral("/New/Deeper")).exists());

    writeFile(base + QStringLiteral("/file"));
    auto blocked = folderAt(base + QStringLiteral("/file/sub"));
    testing::internal::CaptureStdout();
    blocked->create();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(printed.find("file/sub"), std::string::npos) << "the description alone";
}
