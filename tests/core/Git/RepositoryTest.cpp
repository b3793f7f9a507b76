/*
 * Checks how repositories are created, opened, cloned and read, and that libgit2 runs just as long
 * as something needs it. RepositoryManager starts the library with the first live manager and
 * stops it with the last; an opened Repository holds on to its manager, which is why a test can
 * call make() as a temporary and go on using the result. The lifetime tests compare absolute
 * counts and therefore need a process in which no earlier test left a manager or repository alive.
 * The last tests cover object ids, string arrays and folder checks.
 */
#include "core/Extensions/DirectoryExists.h"
#include "core/Git/Branch.h"
#include "core/Git/Commit.h"
#include "core/Git/ConfigManager.h"
#include "core/Git/GitError.h"
#include "core/Git/Head.h"
#include "core/Git/OID.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "core/Git/Signature.h"
#include "core/Git/Status.h"
#include "core/Git/StatusIterator.h"
#include "core/Git/Statuses.h"
#include "core/Git/StringWrapper.h"
#include "core/Git/Tree.h"
#include "tests/core/Git/GitFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace GitFixture;

namespace {

// libgit2's own count of initialisations, read without changing it.
int libgit2InitCount() {
    // git_libgit2_init answers the count including its own call, so one is taken off and the
    // shutdown undoes the probe. With one manager alive it answers 2 and this function 1; with
    // none, the library is briefly started and stopped again.
    const int afterProbe = git_libgit2_init();
    git_libgit2_shutdown();
    return afterProbe - 1;
}

TEST(RepositoryManagerTest, initialisesLibgit2OnceAcrossManagers) {
    // Fatal, because the counts below would mean nothing with a manager left over from before.
    ASSERT_EQ(RepositoryManager::liveCount(), 0);
    EXPECT_EQ(libgit2InitCount(), 0);
    {
        const auto first = RepositoryManager::make();
        EXPECT_EQ(libgit2InitCount(), 1);
        const auto second = RepositoryManager::make();
        EXPECT_EQ(libgit2InitCount(), 1);
        EXPECT_EQ(RepositoryManager::liveCount(), 2);
    }
    EXPECT_EQ(RepositoryManager::liveCount(), 0);
    EXPECT_EQ(libgit2InitCount(), 0);
    {
        // After a full shutdown, a new manager has to start the library afresh.
        const auto third = RepositoryManager::make();
        EXPECT_EQ(libgit2InitCount(), 1);
    }
    EXPECT_EQ(libgit2InitCount(), 0);
}

TEST(RepositoryManagerTest, aRepositoryKeepsLibgit2Alive) {
    const QString dir = makeRepository();
    // The pointer from make() dies at the end of this statement, so from here the repository alone
    // keeps the manager, and with it libgit2, alive.
    std::shared_ptr<Repository> repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    EXPECT_EQ(RepositoryManager::liveCount(), 1);
    EXPECT_EQ(libgit2InitCount(), 1);
    EXPECT_EQ(repository->head().name(), QStringLiteral("HEAD"));
    repository.reset();
    EXPECT_EQ(libgit2InitCount(), 0);
}

TEST(RepositoryManagerTest, managersMadeAndEndedOnManyThreads) {
    std::vector<std::thread> threads;
    // The managers are dropped as soon as they are made, 8 × 200 = 1600 in all, so the live count
    // keeps falling back towards zero, and starts and stops of libgit2 can meet from different
    // threads.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                RepositoryManager::make();
        });
    // The counts are read after all threads have ended; earlier they could still be moving.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(RepositoryManager::liveCount(), 0);
    EXPECT_EQ(libgit2InitCount(), 0);
}

TEST(RepositoryManagerTest, initRepositoryMakesOneInitialCommitOnAnEmptyTree) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("init"));
    const Signature signature(QStringLiteral("Quirnel App"), QStringLiteral("app@example.com"));
    const auto repository = RepositoryManager::make()->initRepository(QUrl::fromLocalFile(dir), signature, false, false);

    const Commit commit = repository->head().targetCommit();
    EXPECT_EQ(commit.summary(), QStringLiteral("Initial commit"));
    EXPECT_EQ(git_commit_parentcount(commit.pointer()), 0u);
    EXPECT_EQ(git_tree_entrycount(commit.tree().gitTree()), 0u);
    EXPECT_EQ(commit.author().name, QStringLiteral("Quirnel App"));
    EXPECT_EQ(commit.author().email, QStringLiteral("app@example.com"));
    EXPECT_EQ(commit.committer().name, QStringLiteral("Quirnel App"));
    EXPECT_EQ(commit.committer().email, QStringLiteral("app@example.com"));
    // The raw signatures are read for their times: both must carry the same second, which two
    // separate clock readings would not ensure.
    const git_signature *author = git_commit_author(commit.pointer());
    const git_signature *committer = git_commit_committer(commit.pointer());
    EXPECT_EQ(author->when.time, committer->when.time);
    EXPECT_EQ(runGit(dir, {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")}),
              QStringLiteral("1"));
    // The branch exists now, so HEAD is no longer unborn.
    EXPECT_EQ(repository->currentBranch().name(), repository->head().targetReference().name());
}

TEST(RepositoryManagerTest, initRepositoryBareAndShared) {
    const QString bareDir = TestEnvironment::makeTempDir(QStringLiteral("bare"));
    const Signature signature(QStringLiteral("A"), QStringLiteral("a@example.com"));
    const auto manager = RepositoryManager::make();
    // The last two flags are bare and shared, in that order.
    const auto bare = manager->initRepository(QUrl::fromLocalFile(bareDir), signature, true, false);
    EXPECT_EQ(git_repository_is_bare(bare->pointer()), 1);
    EXPECT_EQ(git_repository_workdir(bare->pointer()), nullptr);
    EXPECT_EQ(bare->head().targetCommit().summary(), QStringLiteral("Initial commit"));

    const QString sharedDir = TestEnvironment::makeTempDir(QStringLiteral("shared"));
    manager->initRepository(QUrl::fromLocalFile(sharedDir), signature, false, true);
    // The setting and the folder's mode are checked apart: the setting governs what git writes
    // later, the mode shows what was applied to the folder just made.
    const QString sharedSetting =
        runGit(sharedDir, {QStringLiteral("config"), QStringLiteral("core.sharedRepository")});
    EXPECT_EQ(sharedSetting, QStringLiteral("2"));
    EXPECT_TRUE(QFileInfo(sharedDir + QStringLiteral("/.git")).permissions() & QFileDevice::WriteOther);
}

TEST(RepositoryManagerTest, openingANonRepositoryFails) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("plain"));
    const QUrl url = QUrl::fromLocalFile(dir);
    const GitError error = thrownBy([&] { RepositoryManager::make()->openRepository(url); });
    EXPECT_EQ(error.kind(), GitError::Kind::unknownError);
    EXPECT_TRUE(error.associatedValue().startsWith(QStringLiteral("Unable to open repository, url: file://") + dir))
        << error.what();
    EXPECT_EQ(error.code(), GIT_ENOTFOUND);
    EXPECT_FALSE(error.desc().isEmpty());
}

TEST(RepositoryManagerTest, initRepositoryFailureNamesTheUrlAndBareFlag) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("ro"));
    writeFile(dir, QStringLiteral("file"), "x");
    // A path through a file cannot hold a repository.
    const QUrl url = QUrl::fromLocalFile(dir + QStringLiteral("/file/repo"));
    const Signature signature(QStringLiteral("A"), QStringLiteral("a@example.com"));
    // The flag true is the bare one and must reappear as (bare true) in the message.
    const GitError error = thrownBy([&] { RepositoryManager::make()->initRepository(url, signature, true, false); });
    EXPECT_TRUE(error.associatedValue().startsWith(QStringLiteral("Unable to init repository, url: file://") + dir
                                                   + QStringLiteral("/file/repo (bare true) ")))
        << error.what();
}

TEST(RepositoryManagerTest, cloneFailureNamesBothUrls) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("clonefail"));
    const QUrl from = QUrl::fromLocalFile(dir + QStringLiteral("/missing.git"));
    const QUrl at = QUrl::fromLocalFile(dir + QStringLiteral("/notes"));
    const GitError error = thrownBy([&] { RepositoryManager::make()->cloneRepository(from, at, nullptr, nullptr); });
    EXPECT_EQ(error.kind(), GitError::Kind::unknownError);
    EXPECT_TRUE(error.associatedValue().startsWith(QStringLiteral("Unable to clone repository, from file://") + dir
                                                   + QStringLiteral("/missing.git to: file://") + dir
                                                   + QStringLiteral("/notes ")))
        << error.what();
}

TEST(RepositoryManagerTest, systemSignatureFallsBackWithoutConfiguration) {
    // HOME is a fresh folder, so the default configuration holds no identity.
    const Signature signature = RepositoryManager::make()->systemSignature();
    EXPECT_EQ(signature.name, QStringLiteral("Unknown"));
    EXPECT_TRUE(signature.email.contains(QLatin1Char('@')));

    writeFile(TestEnvironment::home(), QStringLiteral(".gitconfig"), "[user]\n\tname = Home User\n\temail = home@example.com\n");
    const Signature configured = RepositoryManager::make()->systemSignature();
    // Home is shared with other tests, so the file goes as soon as the signature is read; left
    // behind, it would lend its identity to whatever runs next.
    QFile::remove(TestEnvironment::home() + QStringLiteral("/.gitconfig"));
    EXPECT_EQ(configured.name, QStringLiteral("Home User"));
    EXPECT_EQ(configured.email, QStringLiteral("home@example.com"));
}

TEST(RepositoryTest, currentBranchOfAnUnbornHeadIsNotFound) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("unborn"));
    const Signature signature(QStringLiteral("A"), QStringLiteral("a@example.com"));
    // Going through initAt leaves out the initial commit that the manager's initRepository makes,
    // so HEAD names a branch that does not exist yet.
    const auto repository =
        Repository::initAt(QUrl::fromLocalFile(dir), RepositoryManager::make(), signature, false, false);
    // The first branch's name depends on git's init.defaultBranch setting, so it is read from HEAD
    // and not written down.
    const QString target = QString::fromUtf8(git_reference_symbolic_target(repository->head().pointer()));
    ASSERT_TRUE(target.startsWith(QStringLiteral("refs/heads/")));
    // The two errors name different things: currentBranch reports the missing branch, targetCommit
    // reports HEAD.
    EXPECT_EQ(thrownBy([&] { repository->currentBranch(); }), GitError::notFound(target));
    EXPECT_EQ(thrownBy([&] { repository->head().targetCommit(); }), GitError::notFound(QStringLiteral("HEAD")));
}

TEST(RepositoryTest, checkoutRestoresOnlyTheGivenPath) {
    // Glob matching reads the brackets as a set of characters and would then miss the file's own
    // name; the checkout has to take the path literally.
    const QString name = QStringLiteral("[draft] idea.md");
    const QString dir = makeRepository({name, QStringLiteral("d.md"), QStringLiteral("other.md")});
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    const Commit first = repository->head().targetCommit();
    writeFile(dir, name, "changed\n");
    // "d.md" would match the pattern "[draft] idea.md" if the path were read as one.
    writeFile(dir, QStringLiteral("d.md"), "changed too\n");
    writeFile(dir, QStringLiteral("other.md"), "changed as well\n");

    repository->checkout(first, name);

    // makeRepository fills a file with its own name and a line break, so that is the restored
    // content.
    EXPECT_EQ(readFile(dir + QLatin1Char('/') + name), name.toUtf8() + "\n");
    EXPECT_EQ(readFile(dir + QStringLiteral("/d.md")), QByteArray("changed too\n"));
    EXPECT_EQ(readFile(dir + QStringLiteral("/other.md")), QByteArray("changed as well\n"));
}

TEST(RepositoryTest, addRemoteOriginCreatesOrReplacesTheAddress) {
    const QString dir = makeRepository();
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    repository->addRemoteOrigin(QStringLiteral("git@example.com:notes.git"));
    EXPECT_EQ(runGit(dir, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}),
              QStringLiteral("git@example.com:notes.git"));
    // With origin present, the call changes the address, whereas Remotes::create answers a taken
    // name with alreadyExists.
    repository->addRemoteOrigin(QStringLiteral("ssh://example.org/other.git"));
    EXPECT_EQ(runGit(dir, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}),
              QStringLiteral("ssh://example.org/other.git"));
}

TEST(RepositoryTest, setWorkTreeWritesCoreWorktree) {
    const QString dir = makeRepository();
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("notes"));
    RepositoryManager::make()->openRepository(gitDirUrl(dir))->setWorkTree(folder);
    EXPECT_EQ(runGit(dir, {QStringLiteral("config"), QStringLiteral("core.worktree")}), folder);
}

TEST(RepositoryTest, addStagesAPathAndUnsafeIndexAnswersTheIndex) {
    const QString dir = makeRepository();
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    writeFile(dir, QStringLiteral("new.md"), "new\n");
    // An empty result means success, the reverse of Index::add, which answers true.
    EXPECT_FALSE(repository->add(QStringLiteral(".")).has_value());
    // A in the first column means staged; the blank second column says the file has not changed
    // since.
    EXPECT_EQ(runGit(dir, {QStringLiteral("status"), QStringLiteral("--porcelain")}), QStringLiteral("A  new.md"));
    auto index = repository->unsafeIndex();
    // Fatal, because std::get below throws when the variant holds something else.
    ASSERT_TRUE(std::holds_alternative<IndexPointer>(index));
    // note.md from makeRepository plus new.md gives 2.
    EXPECT_EQ(git_index_entrycount(std::get<IndexPointer>(index).get()), 2u);
}

TEST(RepositoryTest, lookupsByObjectId) {
    const QString dir = makeRepository();
    const auto repository = RepositoryManager::make()->openRepository(gitDirUrl(dir));
    const QString sha = runGit(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    const Commit commit = repository->commitLookup(OID::withSha(sha));
    EXPECT_EQ(commit.oid().sha(), sha);
    EXPECT_EQ(commit.summary(), QStringLiteral("First"));
    const QString treeSha = runGit(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD^{tree}")});
    EXPECT_TRUE(repository->treeLookup(OID::withSha(treeSha)).entry(QStringLiteral("note.md")).has_value());
    // The id exists but belongs to a tree, so finding an object is not enough; its type must
    // match.
    const GitError missing = thrownBy([&] { repository->commitLookup(OID::withSha(treeSha)); });
    EXPECT_TRUE(missing.associatedValue().startsWith(QStringLiteral("Unable to lookup commit ")));
    EXPECT_EQ(repository->referenceLookup(QStringLiteral("refs/heads/main")).refType(), ReferenceType::oid);
    EXPECT_EQ(thrownBy([&] { repository->referenceLookup(QStringLiteral("refs/heads/none")); }),
              GitError::notFound(QStringLiteral("refs/heads/none")));
    // Two dots are not allowed in a reference name, so this is invalid and not merely missing.
    EXPECT_EQ(thrownBy([&] { repository->referenceLookup(QStringLiteral("refs/heads/a..b")); }),
              GitError::invalidSpec(QStringLiteral("refs/heads/a..b")));
}

TEST(OIDTest, textForms) {
    EXPECT_EQ(OID().sha(), QString(40, QLatin1Char('0')));
    const QString sha = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(OID::withSha(sha).sha(), sha);
    // Upper-case digits are accepted, but the text form is lower case.
    EXPECT_EQ(OID::withSha(sha.toUpper()).sha(), sha);
    EXPECT_EQ(thrownBy([] { OID::withSha(std::nullopt); }), GitError::invalidSHA(QStringLiteral("nil")));
    // In turn: not hexadecimal, too short at 4 digits, too long at 41, and 40 characters that are
    // not hexadecimal. Abbreviated ids are thus refused.
    for (const QString &bad : {QStringLiteral("xyz"), QStringLiteral("0123"), sha + QStringLiteral("0"),
                               QString(40, QLatin1Char('g'))})
        EXPECT_EQ(thrownBy([&] { OID::withSha(bad); }), GitError::invalidSHA(bad));
}

TEST(StringWrapperTest, roundTripsTexts) {
    // The last text is a null QString. Qt compares null and empty strings as equal, so it may come
    // back as either.
    const QStringList texts{QStringLiteral("a.md"), QStringLiteral("Übersicht.md"), QString()};
    StringWrapper wrapper(texts);
    EXPECT_EQ(wrapper.count(), 3u);
    EXPECT_EQ(git_strarray_to_strings(wrapper.strarray()), texts);
}

TEST(DirectoryExistsTest, onlyFolders) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("exists"));
    writeFile(dir, QStringLiteral("file"), "x");
    EXPECT_TRUE(directoryExists(QUrl::fromLocalFile(dir)));
    EXPECT_FALSE(directoryExists(QUrl::fromLocalFile(dir + QStringLiteral("/file"))));
    EXPECT_FALSE(directoryExists(QUrl::fromLocalFile(dir + QStringLiteral("/missing"))));
}

}
