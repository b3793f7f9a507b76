/*
 * Checks where a folder's SSH key passphrase is read from and how a locked keyring is reported.
 * One private keyring serves the whole suite, and its start error is kept so that set-up can skip
 * or fail on it. The steps depend on their order: a phrase found in the settings, then one stored
 * through the setter, and the lock last, because reads fail from there on.
 */
#include "core/Business/Project.h"
#include "core/Git/RuntimeError.h"
#include "platform/SecretStore.h"
#include "platform/StandardFolders.h"
#include "tests/core/Git/GitFixture.h"
#include "tests/support/PrivateKeyring.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

// The folder's key passphrase in the desktop's real keyring, also once that keyring is locked.

namespace {

class ProjectKeyringTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setupError = keyring.start(); }
    static void TearDownTestSuite() { keyring.stop(); }
    void SetUp() override {
        // An absent keyring skips the test, while a keyring that is there but did not start fails
        // it.
        if (keyring.missing())
            GTEST_SKIP() << setupError;
        ASSERT_TRUE(setupError.empty()) << setupError;
        SecretStore::setShared(nullptr); // the libsecret backend
    }

    static inline PrivateKeyring keyring;
    static inline std::string setupError;
};

TEST_F(ProjectKeyringTest, thePassphraseIsReadFromTheKeyringAndALockedOneFailsWithItsError) {
    const auto folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir()));
    folder->settings.gitPrivateKeyPassphrase = QStringLiteral("phrase of an older archive");
    EXPECT_EQ(folder->getSSHKeyPassphrase(), QStringLiteral("phrase of an older archive"));
    const QByteArray archive = GitFixture::readFile(StandardFolders::applicationSupport() + QLatin1Char('/')
                                                    + folder->getLongSettingsKey());
    // An empty read would let the next check pass without proving anything.
    EXPECT_FALSE(archive.isEmpty());
    EXPECT_FALSE(archive.contains("older archive"));
    ASSERT_TRUE(folder->setSSHKeyPassphrase(QStringLiteral("correct horse")));
    EXPECT_EQ(folder->getSSHKeyPassphrase(), QStringLiteral("correct horse"));

    ASSERT_EQ(keyring.lockLogin(), std::string());
    try {
        folder->getSSHKeyPassphrase();
        ADD_FAILURE() << "a locked keyring read as a passphrase";
    } catch (const RuntimeError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("the secret store is locked"))) << error.what();
    }
    folder->settings.gitPrivateKey = QByteArray("PRIVATE KEY\n");
    folder->settings.gitOrigin = QStringLiteral("ssh://git@127.0.0.1:1/notes.git");
    // Here the keyring error comes back as returned text, where getSSHKeyPassphrase throws it.
    const auto text = folder->gitDo(RepositoryAction::clonePush);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("the secret store is locked"))) << text->toStdString();
}

}
