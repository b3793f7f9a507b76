/*
 * Checks how per-note upload paths and API ids travel between Note objects and the settings, where
 * they are kept as one JSON object that maps note URLs to texts. The fixture empties the settings
 * and registers a fresh folder; the tests then add notes to it, write or save an archive, run the
 * restore or migration, and read the notes back. Matching happens against the notes in the shared
 * registry, so a note has to be added before its entry can be applied. A last test, without the
 * fixture, covers cloud pins and the revisions folder.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/MemorySecretStore.h"
#include "platform/SecretStore.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Gives each test empty settings, an in-memory secret store and a new temporary folder. The folder
// is not taken out of the registry afterwards, so isolation between tests rests on each one having
// a different path.
class StorageUploadPathsTest : public testing::Test {
protected:
    void SetUp() override {
        // Settings written by an earlier test, such as a leftover archive or old key, would
        // otherwise change what a restore or migration does here.
        KeyValueStore::userDefaults().removeAll();
        KeyValueStore::global().removeAll();
        secrets = std::make_shared<MemorySecretStore>();
        SecretStore::setShared(secrets);
        folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir()));
        Storage::shared().insertProject(folder);
    }
    // Detaches the in-memory store, so that it does not stay shared after the test that made it.
    void TearDown() override { SecretStore::setShared(nullptr); }

    // Writes a real file, then registers a note for it in the fixture's folder. The open is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<Note> registeredNote(const QString &name) {
        const QString path = folder->url.toLocalFile() + u'/' + name + QStringLiteral(".md");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
        file.close();
        auto note = std::make_shared<Note>(QUrl::fromLocalFile(path), folder);
        Storage::shared().add(note);
        return note;
    }

    // Builds an archive by hand. Keys are fully encoded URLs, so "Old name.md" is stored as
    // "Old%20name.md".
    static QByteArray archive(const QList<std::pair<QUrl, QString>> &entries) {
        QJsonObject object;
        for (const auto &[url, text] : entries)
            object.insert(url.toString(QUrl::FullyEncoded), text);
        return QJsonDocument(object).toJson();
    }

    std::shared_ptr<MemorySecretStore> secrets;
    std::shared_ptr<Project> folder;
};

} // namespace

TEST_F(StorageUploadPathsTest, PathsOfTwoCharactersOrMoreAreSavedAndRestored) {
    auto one = registeredNote(QStringLiteral("one"));
    auto two = registeredNote(QStringLiteral("two"));
    auto none = registeredNote(QStringLiteral("none"));
    one->setUploadPath(QStringLiteral("a"));
    two->setUploadPath(QStringLiteral("ab"));
    Storage::shared().saveUploadPaths();

    // Clearing the paths in memory means that whatever appears after the restore can only have
    // come from the saved data.
    one->setUploadPath(std::nullopt);
    two->setUploadPath(std::nullopt);
    Storage::shared().restoreUploadPaths();
    // "a" has one character and was not saved, while "ab" has two and comes back.
    EXPECT_EQ(one->uploadPath(), std::nullopt);
    EXPECT_EQ(two->uploadPath(), QStringLiteral("ab"));
    EXPECT_EQ(none->uploadPath(), std::nullopt);
}

TEST_F(StorageUploadPathsTest, RestoreIgnoresLetterCaseAndSkipsMovedNotesAndForeignArchives) {
    auto note = registeredNote(QStringLiteral("Page"));
    // The key differs from the registered note only in the case of its file name, and must still
    // find it.
    const QUrl upper = QUrl::fromLocalFile(note->url().toLocalFile().replace(QStringLiteral("Page.md"), QStringLiteral("PAGE.md")));
    // No note is registered under this URL, so its entry has to be passed over without disturbing
    // the other one.
    const QUrl moved = QUrl::fromLocalFile(folder->url.toLocalFile() + QStringLiteral("/Old name.md"));
    UserDefaultsManagement::setSftpUploadBookmarksData(archive({{upper, QStringLiteral("/www/page")}, {moved, QStringLiteral("/x")}}));
    Storage::shared().restoreUploadPaths();
    EXPECT_EQ(note->uploadPath(), QStringLiteral("/www/page"));

    // Anything but an object of texts restores nothing.
    note->setUploadPath(std::nullopt);
    // Three kinds of bad data: text that is no JSON, an array in place of an object, and an object
    // whose key fits the note but whose value is a number.
    for (const QByteArray &bad : {QByteArray("not json"), QByteArray("[1]"),
                                  QJsonDocument(QJsonObject{{note->url().toString(), 5}}).toJson()}) {
        UserDefaultsManagement::setSftpUploadBookmarksData(bad);
        Storage::shared().restoreUploadPaths();
        EXPECT_EQ(note->uploadPath(), std::nullopt) << bad.toStdString();
    }
}

TEST_F(StorageUploadPathsTest, MigrationMovesTheKeyAndKeepsExistingIds) {
    auto fresh = registeredNote(QStringLiteral("fresh"));
    auto published = registeredNote(QStringLiteral("published"));
    // An id the note already has wins over "id-2" from the archive.
    published->setApiId(QStringLiteral("kept"));
    // The old key is what sets the migration off; the next test leaves it out and nothing moves.
    UserDefaultsManagement::setDeprecatedUploadKey(QStringLiteral("old-key"));
    UserDefaultsManagement::setApiBookmarksData(
        archive({{fresh->url(), QStringLiteral("id-1")}, {published->url(), QStringLiteral("id-2")}}));

    Storage::shared().migrationAPIIds();
    EXPECT_EQ(UserDefaultsManagement::uploadKey(), QStringLiteral("old-key"));
    EXPECT_EQ(UserDefaultsManagement::deprecatedUploadKey(), std::nullopt);
    EXPECT_EQ(fresh->apiId(), QStringLiteral("id-1"));
    EXPECT_EQ(published->apiId(), QStringLiteral("kept"));
    ASSERT_TRUE(folder->settings.notesAPI);
    // The ids also land in the folder's settings under the note names, including the one that was
    // kept.
    EXPECT_EQ(folder->settings.notesAPI->value(fresh->name()), QStringLiteral("id-1"));
    EXPECT_EQ(folder->settings.notesAPI->value(published->name()), QStringLiteral("kept"));
    // The archive is cleared once its ids have been handed over.
    EXPECT_EQ(UserDefaultsManagement::apiBookmarksData(), std::nullopt);
}

TEST_F(StorageUploadPathsTest, MigrationWithoutAnOldKeyLeavesTheOldIdsAlone) {
    auto note = registeredNote(QStringLiteral("alone"));
    const QByteArray ids = archive({{note->url(), QStringLiteral("id")}});
    UserDefaultsManagement::setApiBookmarksData(ids);
    Storage::shared().migrationAPIIds();
    EXPECT_EQ(note->apiId(), std::nullopt);
    // The archive must stay byte for byte as it was, so the ids are still there for a later
    // migration.
    EXPECT_EQ(UserDefaultsManagement::apiBookmarksData(), ids);
}

TEST(StorageCloudPins, NothingComesBackAndHistoryLivesInTheDataFolder) {
    const auto [removed, added] = Storage::shared().restoreCloudPins();
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(Storage::getRevisionsHistoryDocumentsSupport().toLocalFile().endsWith(QStringLiteral("/Quirnel/.revisions/")));
}
