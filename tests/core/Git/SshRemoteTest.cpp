/*
 * Runs clone, push and fetch through a real SSH server and checks what happens when the host or
 * the key is refused. The server and the user's key are made once for the suite, while the bare
 * repository behind it and the known host entry are renewed before each test. CountingHandler sits
 * between libgit2 and the real key handler and shows whether the key was asked for, which
 * separates failures before login from failures during it. The bare repository is also reached by
 * its plain path, to seed it and to see its branches without SSH.
 */
#include "core/Git/Branch.h"
#include "core/Git/Branches.h"
#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/Index.h"
#include "core/Git/OID.h"
#include "core/Git/Remote.h"
#include "core/Git/Remotes.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Signature.h"
#include "core/Git/SshKeyHandler.h"
#include "core/Git/StaticSshKeyDelegate.h"
#include "tests/core/Git/GitFixture.h"
#include "tests/support/SshServer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GitFixture;

namespace {

const QString passphrase = QStringLiteral("correct horse");

// Counts how often libgit2 asked for the key.
class CountingHandler : public SshKeyHandler {
public:
    CountingHandler(const QString &key, const QString &phrase)
        : SshKeyHandler(std::make_shared<StaticSshKeyDelegate>(QUrl::fromLocalFile(key), phrase)) {}
    // Counts before handing on, so an attempt that fails is counted too, and returns the base
    // result unchanged. A null username is recorded as an empty string.
    int authenticate(git_credential **out, const char *url, const char *username) override {
        ++calls;
        lastUsername = username ? QString::fromUtf8(username) : QString();
        return SshKeyHandler::authenticate(out, url, username);
    }
    int calls = 0;
    QString lastUsername;
};

class SshRemoteTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<SshServer>();
        userKey = server->makeKey(QStringLiteral("user_ed25519"), passphrase);
        server->authorize(userKey);
        ASSERT_TRUE(server->start());
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        // Repeated for each test because the host key test removes or falsifies the entry.
        server->trustHost();
        bare = TestEnvironment::makeTempDir(QStringLiteral("origin"));
        runGit(bare, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
        const QString seed = makeRepository();
        runGit(seed, {QStringLiteral("push"), QStringLiteral("-q"), bare, QStringLiteral("main")});
    }

    // A local repository whose origin is the bare repository over SSH.
    std::shared_ptr<Repository> localRepository(bool withUser = true) {
        const QString dir = makeRepository();
        const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
        // withUser false leaves the user out of the address. Nothing is contacted yet; the
        // connection is made by the test's own fetch or push.
        repository->addRemoteOrigin(server->url(bare, withUser));
        return repository;
    }

    static std::unique_ptr<SshServer> server;
    static QString userKey;
    QString bare;
};

std::unique_ptr<SshServer> SshRemoteTest::server;
QString SshRemoteTest::userKey;

TEST_F(SshRemoteTest, cloneCommitPushAndFetchOverSsh) {
    CountingHandler handler(userKey, passphrase);
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("clone"));
    const auto repository = RepositoryManager::make()->cloneRepository(QUrl(server->url(bare)), QUrl::fromLocalFile(dir),
                                                                       nullptr, &handler);
    // One call covers the whole clone: the accepted key is not asked for again.
    EXPECT_EQ(handler.calls, 1);
    EXPECT_EQ(handler.lastUsername, SshServer::userName());
    EXPECT_EQ(readFile(dir + QStringLiteral("/note.md")), QByteArray("note.md\n"));

    writeFile(dir, QStringLiteral("new.md"), "new\n");
    Index index = repository->head().index();
    ASSERT_TRUE(index.add(QStringLiteral(".")));
    const Commit commit = index.createCommit(QStringLiteral("Snapshot"),
                                             Signature(QStringLiteral("Quirnel App"), QStringLiteral("app@example.com")));
    Remote origin = repository->remotes().get(QStringLiteral("origin"));
    origin.push(repository->currentBranch(), nullptr, &handler);
    EXPECT_EQ(runGit(bare, {QStringLiteral("rev-parse"), QStringLiteral("main")}), commit.oid().sha());

    // Runs after the push, so the other clone's commit follows Snapshot and goes in as a
    // fast-forward.
    const QString other = pushFromAnotherClone(bare, QStringLiteral("theirs.md"), "theirs\n");
    origin.fetch(&handler);
    EXPECT_EQ(repository->branches().get(QStringLiteral("origin/main"), BranchType::remote).targetCommit().oid().sha(),
              runGit(other, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}));
}

TEST_F(SshRemoteTest, anAddressWithoutUserLogsInAsTheLocalUser) {
    const auto repository = localRepository(false);
    CountingHandler handler(userKey, passphrase);
    repository->remotes().get(QStringLiteral("origin")).fetch(&handler);
    EXPECT_EQ(handler.calls, 1);
    // The address gives no name, so the handler must still receive one, that of the account
    // running the tests.
    EXPECT_EQ(handler.lastUsername, SshServer::userName());
}

TEST_F(SshRemoteTest, unknownAndChangedHostKeysAreRefusedBeforeAnyKeyIsOffered) {
    struct Case {
        // True: known_hosts has the server under a different key. False: it has no entry.
        bool listed;
        QString text;
    };
    const Case cases[] = {
        {false, QStringLiteral("Unknown SSH host 127.0.0.1:%1: its key is not in ~/.ssh/known_hosts")},
        {true, QStringLiteral("The SSH host key of 127.0.0.1:%1 has changed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listed);
        if (c.listed)
            server->trustHost(false);
        else
            SshServer::forgetHosts();
        const auto repository = localRepository();
        CountingHandler handler(userKey, passphrase);
        const GitError error = thrownBy([&] { repository->remotes().get(QStringLiteral("origin")).fetch(&handler); });
        EXPECT_EQ(error.msg(), QStringLiteral("Unable to fetch from remote"));
        EXPECT_EQ(error.code(), GIT_ECERTIFICATE);
        EXPECT_TRUE(error.desc().startsWith(c.text.arg(server->port()))) << error.desc().toStdString();
        // Zero calls prove that the host is judged before the key is asked for.
        EXPECT_EQ(handler.calls, 0);
    }
}

TEST_F(SshRemoteTest, aRefusedOrLockedKeyFailsAtOnce) {
    const QString stranger = server->makeKey(QStringLiteral("stranger_ed25519"), QString());
    const QString rsa = server->makeKey(QStringLiteral("user_rsa"), QString(), QStringLiteral("rsa"));
    // The RSA key is authorised, so its refusal stems from the signature type and not from being
    // unknown, unlike stranger.
    server->authorize(rsa);
    struct Case {
        QString name;
        QString key;
        QString phrase;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("wrong passphrase"), userKey, QStringLiteral("wrong"), QStringLiteral("passphrase")},
        {QStringLiteral("unknown key"), stranger, QString(), QStringLiteral("The server refused the SSH key")},
        {QStringLiteral("RSA key"), rsa, QString(), QStringLiteral("RSA signatures made with SHA-1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto repository = localRepository();
        CountingHandler handler(c.key, c.phrase);
        const GitError error = thrownBy([&] { repository->remotes().get(QStringLiteral("origin")).fetch(&handler); });
        EXPECT_EQ(error.msg(), QStringLiteral("Unable to fetch from remote"));
        EXPECT_TRUE(error.desc().contains(c.text)) << error.desc().toStdString();
        // libgit2 can ask again after a refused key; a count of 1 shows that the same key is not
        // tried in a loop.
        EXPECT_EQ(handler.calls, 1);
    }
}

TEST_F(SshRemoteTest, withoutCredentialsTheFetchFails) {
    const auto repository = localRepository();
    // SetUp has made the host trusted, so the missing handler is what stops the fetch.
    const GitError error = thrownBy([&] { repository->remotes().get(QStringLiteral("origin")).fetch(nullptr); });
    EXPECT_EQ(error.msg(), QStringLiteral("Unable to fetch from remote"));
    EXPECT_FALSE(error.desc().isEmpty());
}

// A refused reference does not break the connection: the server reports it in the status of the
// push, and push has to turn that into an error.
TEST_F(SshRemoteTest, aReferenceTheServerRefusesFailsThePush) {
    const QString hook = bare + QStringLiteral("/hooks/pre-receive");
    {
        // Leaving the block closes the file, so its contents are written out before git runs it.
        QFile file(hook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho 'notes are frozen' >&2\nexit 1\n");
    }
    // Git skips a hook that is not executable.
    QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString before = runGit(bare, {QStringLiteral("rev-parse"), QStringLiteral("main")});

    const auto repository = localRepository();
    // url() names the .git folder, so path() gives the working folder around it. The rebase puts
    // local work on top of the server's main; without it the push could be refused as not a
    // fast-forward, before the hook has its say.
    runGit(QFileInfo(repository->url().toLocalFile()).path(),
           {QStringLiteral("pull"), QStringLiteral("-q"), QStringLiteral("--rebase"), bare, QStringLiteral("main")});
    writeFile(QFileInfo(repository->url().toLocalFile()).path(), QStringLiteral("mine.md"), "mine\n");
    Index index = repository->head().index();
    ASSERT_TRUE(index.add(QStringLiteral(".")));
    index.createCommit(QStringLiteral("Mine"), Signature(QStringLiteral("A"), QStringLiteral("a@example.com")));

    CountingHandler handler(userKey, passphrase);
    const GitError error = thrownBy(
        [&] { repository->remotes().get(QStringLiteral("origin")).push(repository->currentBranch(), nullptr, &handler); });
    EXPECT_EQ(error.msg(), QStringLiteral("Unable to push to remote"));
    EXPECT_TRUE(error.desc().contains(QStringLiteral("refs/heads/main"))) << error.desc().toStdString();
    // pre-receive runs before references move, so main must be unchanged.
    EXPECT_EQ(runGit(bare, {QStringLiteral("rev-parse"), QStringLiteral("main")}), before);
}

}
