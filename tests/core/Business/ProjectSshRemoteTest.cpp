#include "tests/core/Business/GitFolderFixture.h"
#include "tests/support/SshServer.h"

using namespace GitFixture;

namespace {

// A folder's remote over SSH, with the key bytes and the passphrase the folder keeps.
TEST_F(GitFolderTest, cloneVersionAndShareANoteFolderOverSsh) {
    SshServer server;
    const QString key = server.startWithKey(QStringLiteral("folder_ed25519"), QStringLiteral("correct horse"));
    ASSERT_FALSE(key.isEmpty());
    const QString bare = bareRemote({QStringLiteral("welcome.md")});

    const auto folder = folderWith({QStringLiteral("mine.md")});
    folder->settings.gitOrigin = server.url(bare);
    folder->settings.gitPrivateKey = readFile(key);
    folder->settings.gitPublicKey = readFile(key + QStringLiteral(".pub"));
    ASSERT_TRUE(folder->setSSHKeyPassphrase(QStringLiteral("correct horse")));
    ASSERT_EQ(folder->gitDo(RepositoryAction::clonePush, progress.get()), std::nullopt);
    EXPECT_EQ(readFile(pathOf(*folder) + QStringLiteral("/welcome.md")), "welcome.md\n");

    pushFromAnotherClone(bare, QStringLiteral("theirs.md"), "theirs\n");

    folder->commit();
    EXPECT_EQ(folder->gitDo(RepositoryAction::pullPush, progress.get()), std::nullopt);
    EXPECT_EQ(readFile(pathOf(*folder) + QStringLiteral("/theirs.md")), "theirs\n");
    EXPECT_EQ(runGit(bare, {QStringLiteral("ls-tree"), QStringLiteral("--name-only"), QStringLiteral("main")}),
              QStringLiteral("mine.md\ntheirs.md\nwelcome.md"));
    EXPECT_EQ(lines.last(), folder->label + QStringLiteral(" – successful push 👌"));

    // A wrong passphrase is the server's refusal, not a silent success.
    ASSERT_TRUE(folder->setSSHKeyPassphrase(QStringLiteral("wrong")));
    const auto refused = folder->gitDo(RepositoryAction::pullPush);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->startsWith(QStringLiteral("Unable to fetch from remote"))) << refused->toStdString();
}

}
