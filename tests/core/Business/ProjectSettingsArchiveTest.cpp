#include "core/Business/Project.h"
#include "core/Extensions/StringDigests.h"
#include "core/KeychainConfiguration.h"
#include "core/KeychainPasswordItem.h"
#include "core/UserDefaultsManagement.h"
#include "platform/MemorySecretStore.h"
#include "platform/StandardFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
class ProjectSettingsArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        secrets = std::make_shared<MemorySecretStore>();
        SecretStore::setShared(secrets);
    }
    void TearDown() override { SecretStore::setShared(nullptr); }

    static std::shared_ptr<Project> folderAt(const QString &path) {
        return std::make_shared<Project>(QUrl::fromLocalFile(path));
    }
    static QString documents() { return QDir::cleanPath(StandardFolders::documents()); }
    static QString archivePath(const Project &folder) {
        return StandardFolders::applicationSupport() + u'/' + folder.getLongSettingsKey();
    }
    static QByteArray archiveBytes(const Project &folder) {
        QFile file(archivePath(folder));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeArchive(const Project &folder, const QByteArray &bytes) {
        QDir().mkpath(StandardFolders::applicationSupport());
        QFile file(archivePath(folder));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QString passphraseItem(const Project &folder) {
        return KeychainPasswordItem(KeychainConfiguration::serviceName(), folder.settingsKey).readPassword();
    }

    std::shared_ptr<MemorySecretStore> secrets;
};
}

TEST_F(ProjectSettingsArchiveTest, SettingsKeysByWhereTheFolderLies) {
    const QString docs = documents();
    const QString outside = TestEnvironment::makeTempDir();
    struct Row {
        QString path;
        QString input;
    };
    const Row rows[] = {
        {docs, QStringLiteral("l")},
        {docs + QStringLiteral("/Quirnel"), QStringLiteral("l/Quirnel")},
        {docs + QStringLiteral("/Quirnel/a b/ü"), QStringLiteral("l/Quirnel/a b/ü")},
        {outside, u'e' + outside},
        // Only a leading prefix at a component boundary is stripped.
        {docs + QStringLiteral("Extra/x"), u'e' + docs + QStringLiteral("Extra/x")},
        {outside + docs, u'e' + outside + docs},
        {docs + QStringLiteral("/in") + docs, QStringLiteral("l/in") + docs},
    };
    for (const Row &row : rows) {
        const auto folder = folderAt(row.path);
        EXPECT_EQ(folder->settingsKey, md5(row.input)) << row.path.toStdString();
        EXPECT_EQ(folder->getLongSettingsKey(), QStringLiteral("es.quirn.project-settings") + md5(row.input));
        EXPECT_EQ(folder->getLongSettingsKey().size(), 57);
        EXPECT_EQ(folder->getMd5CheckSum(), md5(row.path));
        EXPECT_EQ(folder->getRelativePath(), std::nullopt);
    }
    // Two folders that would share a remainder if every occurrence were stripped.
    EXPECT_NE(folderAt(docs + QStringLiteral("/a"))->settingsKey,
              folderAt(docs + QStringLiteral("/a") + docs)->settingsKey);
}

TEST_F(ProjectSettingsArchiveTest, PathChecksum) {
    const QString docs = documents();
    const QString outside = TestEnvironment::makeTempDir();
    UserDefaultsManagement::setICloudDrive(false);
    EXPECT_EQ(folderAt(docs)->getPathChecksum(), md5(QStringLiteral("Local")));
    EXPECT_EQ(folderAt(docs + QStringLiteral("/N"))->getPathChecksum(), md5(QStringLiteral("/N")));
    EXPECT_EQ(folderAt(outside)->getPathChecksum(), md5(outside));
    UserDefaultsManagement::setICloudDrive(true);
    EXPECT_EQ(folderAt(docs)->getPathChecksum(), md5(docs));
    UserDefaultsManagement::setICloudDrive(false);
}

TEST_F(ProjectSettingsArchiveTest, ArchiveRoundTripsAndForeignArchivesAreIgnored) {
    const QString path = TestEnvironment::makeTempDir();
    auto folder = folderAt(path);
    EXPECT_EQ(folder->getSettings(), std::nullopt);
    folder->settings.sortBy = SortBy::modificationDate;
    folder->settings.sortDirection = SortDirection::asc;
    folder->settings.showInSidebar = false;
    folder->settings.priority = 4;
    folder->settings.notesPreview = {QStringLiteral("N")};
    folder->settings.notesAPI = QMap<QString, QString>{{QStringLiteral("N"), QStringLiteral("7")}};
    folder->saveSettings();
    EXPECT_TRUE(QFile::exists(archivePath(*folder)));

    auto again = folderAt(path);
    EXPECT_EQ(again->settings.sortBy, SortBy::modificationDate);
    EXPECT_EQ(again->settings.sortDirection, SortDirection::asc);
    EXPECT_FALSE(again->settings.showInSidebar);
    EXPECT_TRUE(again->settings.showInCommon);
    EXPECT_EQ(again->settings.priority, 4);
    EXPECT_EQ(again->settings.notesPreview, QStringList{QStringLiteral("N")});
    EXPECT_EQ(again->settings.notesAPI, folder->settings.notesAPI);

    folder->settings.priority = 9;
    folder->saveSettings();
    again->reloadSettings();
    EXPECT_EQ(again->settings.priority, 9);

    const QByteArray foreign[] = {
        R"({"$class":"BookmarkStore","sortBy":"title"})",
        R"({"sortBy":"title"})",
        R"(["ProjectSettings"])",
        "not json",
        "",
    };
    for (const QByteArray &bytes : foreign) {
        writeArchive(*folder, bytes);
        EXPECT_EQ(folder->getSettings(), std::nullopt) << bytes.toStdString();
        auto fresh = folderAt(path);
        EXPECT_EQ(fresh->settings.sortBy, SortBy::none);
        EXPECT_EQ(fresh->settings.priority, 0);
        fresh->reloadSettings();
        EXPECT_EQ(fresh->settings.priority, 0);
    }
    // A record of the right class with nothing else decodes by its own rules.
    writeArchive(*folder, R"({"$class":"ProjectSettings"})");
    const auto minimal = folder->getSettings();
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->sortDirection, SortDirection::desc);
    EXPECT_FALSE(minimal->showInCommon || minimal->showInSidebar || minimal->showNestedFoldersContent);
    EXPECT_EQ(minimal->priority, 0);
}

TEST_F(ProjectSettingsArchiveTest, SecretsGoToTheSecretStoreNeverIntoTheArchive) {
    const QString path = TestEnvironment::makeTempDir();
    auto folder = folderAt(path);
    const QByteArray privateKey("-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAA\n");
    folder->settings.gitPrivateKey = privateKey;
    folder->settings.gitPublicKey = QByteArray("ssh-ed25519 AAAAC3Nza public");
    folder->settings.gitPrivateKeyPassphrase = QStringLiteral("correct horse");
    folder->saveSettings();

    const QByteArray bytes = archiveBytes(*folder);
    EXPECT_FALSE(bytes.contains("b3BlbnNzaC1rZXktdjEAAAA") || bytes.contains(privateKey.toBase64()));
    EXPECT_FALSE(bytes.contains("correct horse"));
    EXPECT_TRUE(bytes.contains("gitPublicKey"));
    EXPECT_EQ(passphraseItem(*folder), QStringLiteral("correct horse"));
    EXPECT_EQ(folder->settings.gitPrivateKeyPassphrase, std::nullopt);

    auto again = folderAt(path);
    EXPECT_EQ(again->settings.gitPrivateKey, privateKey);
    EXPECT_EQ(again->settings.gitPublicKey, folder->settings.gitPublicKey);

    // Removing the key removes it from the secret store too.
    again->settings.gitPrivateKey.reset();
    again->saveSettings();
    EXPECT_EQ(folderAt(path)->settings.gitPrivateKey, std::nullopt);
    EXPECT_EQ(secrets->count(), 1); // the passphrase only
}

TEST_F(ProjectSettingsArchiveTest, OlderArchiveSecretsMoveOnceTheSecretStoreTakesThem) {
    const QString path = TestEnvironment::makeTempDir();
    auto folder = folderAt(path);
    const QByteArray older = R"({"$class":"ProjectSettings","sortBy":"title","showInCommon":true,)"
                             R"("gitPrivateKey":"a2V5LWJ5dGVz","gitPrivateKeyPassphrase":"old pass"})";

    // Without a secret store the archive stays as it is: nothing is lost.
    writeArchive(*folder, older);
    secrets->setFailure(SecretStore::notAvailable);
    testing::internal::CaptureStdout();
    auto unavailable = folderAt(path);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("old pass"), std::string::npos);
    EXPECT_EQ(archiveBytes(*folder), older);
    EXPECT_EQ(unavailable->settings.gitPrivateKey, QByteArray("key-bytes"));
    EXPECT_EQ(unavailable->settings.sortBy, SortBy::title);

    secrets->setFailure(std::nullopt);
    auto moved = folderAt(path);
    EXPECT_EQ(moved->settings.gitPrivateKey, QByteArray("key-bytes"));
    EXPECT_EQ(moved->settings.gitPrivateKeyPassphrase, std::nullopt);
    EXPECT_EQ(passphraseItem(*moved), QStringLiteral("old pass"));
    const QByteArray rewritten = archiveBytes(*folder);
    EXPECT_FALSE(rewritten.contains("a2V5LWJ5dGVz") || rewritten.contains("old pass"));
    EXPECT_TRUE(rewritten.contains("\"sortBy\":\"title\""));

    auto later = folderAt(path);
    EXPECT_EQ(later->settings.gitPrivateKey, QByteArray("key-bytes"));
    EXPECT_EQ(later->settings.sortBy, SortBy::title);
}

TEST_F(ProjectSettingsArchiveTest, UnstorableSecretIsKeptInMemoryOnly) {
    const QString path = TestEnvironment::makeTempDir();
    auto folder = folderAt(path);
    folder->settings.gitPrivateKey = QByteArray("private");
    folder->settings.gitPrivateKeyPassphrase = QStringLiteral("phrase");
    secrets->setFailure(SecretStore::notAvailable);
    testing::internal::CaptureStdout();
    folder->saveSettings();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Secret store error: "), std::string::npos);
    EXPECT_EQ(printed.find("phrase"), std::string::npos);
    secrets->setFailure(std::nullopt);

    const QByteArray bytes = archiveBytes(*folder);
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains("private") || bytes.contains(QByteArray("private").toBase64()) ||
                 bytes.contains("phrase"));
    EXPECT_EQ(folder->settings.gitPrivateKey, QByteArray("private"));
    EXPECT_EQ(folder->settings.gitPrivateKeyPassphrase, QStringLiteral("phrase"));
    // The next save that reaches the secret store keeps them.
    folder->saveSettings();
    EXPECT_EQ(folderAt(path)->settings.gitPrivateKey, QByteArray("private"));
    EXPECT_EQ(passphraseItem(*folder), QStringLiteral("phrase"));
}
