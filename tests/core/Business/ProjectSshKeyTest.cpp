#include "core/Business/Storage.h"
#include "core/Git/RuntimeError.h"
#include "core/Git/SshKeyData.h"
#include "core/Git/SshKeyDelegate.h"
#include "core/Git/SshKeyHandler.h"
#include "core/KeychainConfiguration.h"
#include "core/KeychainPasswordItem.h"
#include "platform/StandardFolders.h"
#include "tests/core/Business/GitFolderFixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace GitFixture;

namespace {

class ProjectSshKeyTest : public GitFolderTest {
protected:
    static unsigned int modeOf(const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    static ino_t inodeOf(const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

TEST_F(ProjectSshKeyTest, keyFilesArePrivateAndWrittenOnlyWhenTheyChange) {
    for (const bool withPublic : {false, true}) {
        SCOPED_TRACE(withPublic ? "with public key" : "private key only");
        const auto folder = folderWith({});
        folder->settings.gitPrivateKey = QByteArray("PRIVATE KEY\n");
        if (withPublic)
            folder->settings.gitPublicKey = QByteArray("ssh-ed25519 AAAA\n");
        const auto key = folder->installSSHKey();
        ASSERT_TRUE(key);
        const QString path = key->toLocalFile();
        EXPECT_EQ(path, Storage::getGitKeysDir()->toLocalFile() + QLatin1Char('/') + folder->settingsKey);
        EXPECT_EQ(readFile(path), "PRIVATE KEY\n");
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(modeOf(QFileInfo(path).path()), 0700u);
        EXPECT_EQ(QFileInfo::exists(path + QStringLiteral(".pub")), withPublic);
        if (withPublic) {
            EXPECT_EQ(modeOf(path + QStringLiteral(".pub")), 0600u);
        }

        // The next pull finds the same bytes and leaves the file alone; new bytes replace it.
        const ino_t first = inodeOf(path);
        ASSERT_TRUE(folder->installSSHKey());
        EXPECT_EQ(inodeOf(path), first);
        folder->settings.gitPrivateKey = QByteArray("OTHER KEY\n");
        ASSERT_TRUE(folder->installSSHKey());
        EXPECT_NE(inodeOf(path), first);
        EXPECT_EQ(readFile(path), "OTHER KEY\n");
        EXPECT_EQ(modeOf(path), 0600u);

        // The credential offers the private key only, and none once the file is gone.
        const auto handler = folder->getAuthHandler();
        ASSERT_TRUE(handler);
        const auto data = handler->sshKeyDelegate()->get(QStringLiteral("git"), std::nullopt);
        EXPECT_EQ(data->privateKey(), *key);
        EXPECT_EQ(data->publicKey(), std::nullopt);
        EXPECT_EQ(data->passphrase(), QString());
        folder->removeSSHKey();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".pub")));
        git_credential *credential = nullptr;
        EXPECT_EQ(handler->authenticate(&credential, "ssh://host/x.git", "git"), 2);
        EXPECT_EQ(credential, nullptr);
    }
}

TEST_F(ProjectSshKeyTest, noKeyBytesOrAnUnwritableKeyFileOfferNoKey) {
    const auto folder = folderWith({});
    EXPECT_EQ(folder->getAuthHandler(), nullptr);
    folder->settings.gitPrivateKey = QByteArray("PRIVATE KEY\n");
    QDir().mkpath(folder->getSSHKeyUrl()->toLocalFile());
    EXPECT_EQ(folder->installSSHKey(), std::nullopt);
    EXPECT_EQ(folder->getAuthHandler(), nullptr);
}

TEST_F(ProjectSshKeyTest, thePassphraseLivesInTheSecretStore) {
    const auto folder = folderWith({});
    EXPECT_EQ(folder->getSSHKeyPassphrase(), QString());
    ASSERT_TRUE(folder->setSSHKeyPassphrase(QStringLiteral("correct horse")));
    EXPECT_EQ(KeychainPasswordItem(KeychainConfiguration::serviceName(), folder->settingsKey).readPassword(),
              QStringLiteral("correct horse"));
    EXPECT_EQ(folder->getSSHKeyPassphrase(), QStringLiteral("correct horse"));
    ASSERT_TRUE(folder->setSSHKeyPassphrase(QString()));
    EXPECT_EQ(secrets->count(), 0);

    // An older record that still holds one: it moves into the store, the archive keeps none.
    folder->settings.gitPrivateKeyPassphrase = QStringLiteral("kept by 1.x");
    EXPECT_EQ(folder->getSSHKeyPassphrase(), QStringLiteral("kept by 1.x"));
    EXPECT_EQ(folder->settings.gitPrivateKeyPassphrase, std::nullopt);
    EXPECT_EQ(KeychainPasswordItem(KeychainConfiguration::serviceName(), folder->settingsKey).readPassword(),
              QStringLiteral("kept by 1.x"));
    const QByteArray archive = readFile(StandardFolders::applicationSupport() + QLatin1Char('/')
                                        + folder->getLongSettingsKey());
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_FALSE(archive.contains("kept by 1.x")) << archive.toStdString();
}

// A locked store is not a key without passphrase: the user is told about the store.
TEST_F(ProjectSshKeyTest, aStoreThatCannotBeReadFailsWithItsError) {
    const auto folder = folderWith({QStringLiteral("a.md")});
    folder->settings.gitPrivateKey = QByteArray("PRIVATE KEY\n");
    folder->settings.gitOrigin = QStringLiteral("ssh://git@127.0.0.1:1/notes.git");
    secrets->setFailure(SecretStore::interactionNotAllowed);
    try {
        folder->getAuthHandler();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unable to read the passphrase of the SSH key from the secret store: "
                                                  "Unhandled keychain error: -25308 (the secret store is locked)"));
    }
    const auto text = folder->gitDo(RepositoryAction::clonePush);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("the secret store is locked"))) << text->toStdString();
    EXPECT_FALSE(folder->hasRepository());
}

}
