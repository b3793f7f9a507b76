/*
 * Follows a folder through encrypting, unlocking, locking and decrypting, together with the notes
 * in it. Three things have to agree along the way: the ".encrypt" marker on disk, the project's
 * isEncrypted flag and the state of each note. The marker is written only when no note failed to
 * encrypt, and it goes only when no note is left encrypted. The folder's methods return the notes
 * they changed, so a short or empty list shows what a password did not reach.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

class ProjectEncryption : public testing::Test {
protected:
    // Storage is one object shared by all tests, so its settings are put in place before each one.
    // The writer's pause is replaced by a function that does nothing.
    void SetUp() override {
        UserDefaultsManagement::setUseTextBundleMetaToStoreDates(false);
        Storage::shared().setWriterPause([] {});
    }
    // Both writers may still have queued work when a test body ends; waiting here keeps those
    // writes from running into the next test.
    void TearDown() override {
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
        Storage::shared().ciphertextWriter.waitUntilAllOperationsAreFinished();
    }

    std::shared_ptr<Note> noteFile(const char *name, const QByteArray &text) {
        return registeredNoteFile(folder, QString::fromUtf8(name), text);
    }

    // Looks at the disk and not at the project, so that tests can compare the file with the
    // isEncrypted flag.
    bool marker() const { return QFileInfo::exists(folder->url.toLocalFile() + QStringLiteral("/.encrypt")); }

    std::shared_ptr<Project> folder = registeredFolder();
};

} // namespace

// Runs the whole cycle on one folder, each step starting from the state the one before left.
// Encrypting ends locked, so the right password is needed before the text can be read again.
TEST_F(ProjectEncryption, EncryptLockUnlockAndDecryptAFolderOfNotes) {
    auto first = noteFile("First.md", "# First\n\nalpha\n");
    auto second = noteFile("Second.md", "# Second\n\nbeta\n");
    EXPECT_EQ(folder->getEncryptionStatusFilePath(), appendingUrl(folder->url, ".encrypt"));
    EXPECT_FALSE(folder->isLocked());

    EXPECT_EQ(folder->encrypt(QStringLiteral("secret")).size(), 2);
    EXPECT_TRUE(marker());
    EXPECT_TRUE(folder->getEncryptionStatus());
    EXPECT_TRUE(folder->isEncrypted);
    EXPECT_TRUE(folder->isLocked());
    EXPECT_TRUE(first->isEncryptedAndLocked());
    EXPECT_TRUE(second->isEncryptedAndLocked());
    // Once encrypted, a second encryption changes nothing.
    EXPECT_TRUE(folder->encrypt(QStringLiteral("other")).isEmpty());

    // A wrong password unlocks nothing and keeps the folder locked.
    const auto [all, none] = folder->unlock(QStringLiteral("wrong"));
    // The first list holds the notes that were tried and the second those that opened, so a wrong
    // password gives 2 and 0.
    EXPECT_EQ(all.size(), 2);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(folder->isLocked());

    const auto [notes, unlocked] = folder->unlock(QStringLiteral("secret"));
    EXPECT_EQ(unlocked.size(), 2);
    EXPECT_FALSE(folder->isLocked());
    EXPECT_EQ(folder->password, QStringLiteral("secret"));
    EXPECT_TRUE(first->content().string().contains(QStringLiteral("alpha")));

    EXPECT_EQ(folder->lock().size(), 2);
    EXPECT_TRUE(folder->isLocked());
    // The password is kept only while the folder is unlocked; locking drops it.
    EXPECT_FALSE(folder->password);

    // A wrong password leaves both the marker and the flag, so the folder can still be decrypted
    // with the right one.
    EXPECT_TRUE(folder->decrypt(QStringLiteral("wrong")).isEmpty());
    EXPECT_TRUE(marker());
    EXPECT_TRUE(folder->isEncrypted);

    EXPECT_EQ(folder->decrypt(QStringLiteral("secret")).size(), 2);
    EXPECT_FALSE(marker());
    EXPECT_FALSE(folder->isEncrypted);
    EXPECT_FALSE(first->isEncrypted());
    first->load(false);
    EXPECT_TRUE(first->content().string().contains(QStringLiteral("alpha")));
}

// With no notes there is nothing to check a password against, so any is accepted. An empty list
// from encrypt is therefore not a failure in itself: the marker tells the two apart.
TEST_F(ProjectEncryption, AnEmptyFolderTakesAnyPasswordAndTheMarkerDecidesAtConstruction) {
    EXPECT_TRUE(folder->encrypt(QStringLiteral("pw")).isEmpty());
    EXPECT_TRUE(marker());
    EXPECT_TRUE(folder->isLocked());
    const auto [notes, unlocked] = folder->unlock(QStringLiteral("anything"));
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(folder->password, QStringLiteral("anything"));

    // A folder read later from the same directory sees the marker; without it, it is plain.
    EXPECT_TRUE(Project(folder->url).isEncrypted);
    // The marker is removed by hand, so the decrypt below has no file to delete and still has to
    // clear the flag.
    ASSERT_TRUE(QFile::remove(folder->url.toLocalFile() + QStringLiteral("/.encrypt")));
    EXPECT_FALSE(Project(folder->url).isEncrypted);
    folder->isEncrypted = true;

    EXPECT_TRUE(folder->decrypt(QStringLiteral("whatever")).isEmpty());
    EXPECT_FALSE(folder->isEncrypted);
}

// A partly encrypted folder is not marked as encrypted. "Plain.md" does get encrypted and is
// returned, but "Packed.md" already has its own password, and that one failure is enough to hold
// the marker back.
TEST_F(ProjectEncryption, NoMarkerWhileANoteCouldNotBeEncrypted) {
    auto plain = noteFile("Plain.md", "# Plain\n");
    auto packed = noteFile("Packed.md", "# Packed\n");
    ASSERT_TRUE(packed->encrypt(QStringLiteral("own")));

    // The pack is locked already and refuses a second encryption.
    testing::internal::CaptureStdout();
    const auto encrypted = folder->encrypt(QStringLiteral("folder"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(encrypted, (QList<std::shared_ptr<Note>>{plain}));
    EXPECT_NE(log.find("Folder encryption failed for: "), std::string::npos) << log;
    EXPECT_FALSE(marker());
    EXPECT_FALSE(folder->isEncrypted);

    // A password nothing takes: every note stays plain and so does the folder.
    auto other = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir()));
    Storage::shared().insertProject(other);
    const QUrl url = appendingUrl(other->url, "Note.md");
    writeFile(url.toLocalFile(), "# Note\n");
    auto note = std::make_shared<Note>(url, other);
    Storage::shared().add(note);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(other->encrypt(QString()).isEmpty());
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(QFileInfo::exists(other->url.toLocalFile() + QStringLiteral("/.encrypt")));
    EXPECT_FALSE(note->isEncrypted());
}

// Decrypting can take several rounds when notes have different passwords. The first opens
// "Mine.md" and leaves the marker for "Other.md"; the second returns only "Other.md", since the
// first note is already plain, and then removes the marker.
TEST_F(ProjectEncryption, TheMarkerStaysWhileANoteOfTheFolderIsStillEncrypted) {
    auto mine = noteFile("Mine.md", "# Mine\n");
    auto other = noteFile("Other.md", "# Other\n");
    ASSERT_EQ(folder->encrypt(QStringLiteral("secret")).size(), 2);
    // One note packed again under another password: the folder's password opens only one.
    ASSERT_TRUE(other->unEncrypt(QStringLiteral("secret")));
    ASSERT_TRUE(other->encrypt(QStringLiteral("different")));

    EXPECT_EQ(folder->decrypt(QStringLiteral("secret")), QList<std::shared_ptr<Note>>{mine});
    EXPECT_TRUE(marker());
    EXPECT_TRUE(folder->isEncrypted);

    EXPECT_EQ(folder->decrypt(QStringLiteral("different")), QList<std::shared_ptr<Note>>{other});
    EXPECT_FALSE(marker());
    EXPECT_FALSE(folder->isEncrypted);
}
