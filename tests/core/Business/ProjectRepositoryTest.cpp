/*
 * Takes a folder's git repository through creation, clone, choice of action, refusal and removal,
 * then checks the result with git itself and with the files on disk. The folders, the bare remotes
 * and the directory for repositories kept apart come from the shared fixture. In these tests gitDo
 * gives nullopt on success and the error as text on failure, while getRepository and
 * initBareRepository throw a GitError.
 */
#include "core/Extensions/StringDigests.h"
#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "tests/core/Business/GitFolderFixture.h"

#include <QFileInfo>

using namespace GitFixture;

namespace {

class ProjectRepositoryTest : public GitFolderTest {};

TEST_F(ProjectRepositoryTest, theGitDirectoryLivesApartOrInsideByTheSetting) {
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separateRepo on" : "separateRepo off");
        UserDefaultsManagement::setSeparateRepo(separate);
        // A new folder for each round, so the second starts without the repository of the first.
        const auto folder = folderWith({QStringLiteral("a.md")});
        const QString path = pathOf(*folder);
        // With the setting on, the git directory is .git inside the folder. With it off, it lies
        // in the repositories folder under four digits of the path's MD5 and the label: digits
        // ab12 and label Notes would give "ab12 - Notes.git".
        const QString expected = separate ? path + QStringLiteral("/.git")
                                          : repositories + QLatin1Char('/') + md5(path).left(4) + QStringLiteral(" - ")
                                                + folder->label + QStringLiteral(".git");
        EXPECT_EQ(folder->getRepositoryUrl(), QUrl::fromLocalFile(expected));
        EXPECT_EQ(folder->isUseWorkTree(), !separate);
        EXPECT_FALSE(folder->hasRepository());

        ASSERT_EQ(folder->gitDo(RepositoryAction::initCommit, progress.get()), std::nullopt);
        EXPECT_TRUE(QFileInfo(expected).isDir());
        // A repository apart names the folder as its work tree, so its commits hold the notes.
        if (!separate) {
            EXPECT_EQ(git(*folder, {QStringLiteral("config"), QStringLiteral("core.worktree")}), path);
        }
        // The commit holds the note and nothing else in both layouts.
        EXPECT_EQ(git(*folder, {QStringLiteral("ls-tree"), QStringLiteral("--name-only"), QStringLiteral("HEAD")}),
                  QStringLiteral("a.md"));
    }
}

TEST_F(ProjectRepositoryTest, stateAndTheFolderThatCarriesTheRepository) {
    const auto root = folderWith({QStringLiteral("a.md")});
    const auto sub = folderWith({QStringLiteral("b.md")}, root, pathOf(*root) + QStringLiteral("/Sub"));
    const auto lone = folderWith({QStringLiteral("c.md")});
    // No repository exists yet, so neither the folder nor its parent can carry one.
    EXPECT_EQ(root->getGitProject(), nullptr);
    EXPECT_EQ(sub->getGitProject(), nullptr);

    struct Row {
        std::optional<QString> origin;
        bool exists;
        RepositoryAction action;
    };
    // The action follows from two facts, whether an origin is set and whether a repository exists,
    // and the rows cover all four combinations. Rows without a repository come first, because the
    // one created for the third row stays for the fourth.
    const Row rows[] = {
        {std::nullopt, false, RepositoryAction::initCommit},
        {QStringLiteral("ssh://host/notes.git"), false, RepositoryAction::clonePush},
        {std::nullopt, true, RepositoryAction::commit},
        {QStringLiteral("ssh://host/notes.git"), true, RepositoryAction::pullPush},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(title(row.action).toStdString());
        if (row.exists && !root->hasRepository())
            root->initBareRepository();
        root->settings.gitOrigin = row.origin;
        EXPECT_EQ(root->getRepositoryState(), row.action);
    }
    EXPECT_EQ(root->getGitProject(), root);
    // The subfolder has no repository of its own and finds the one of its parent; the lone folder
    // has no such parent and gets null.
    EXPECT_EQ(sub->getGitProject(), root);
    EXPECT_EQ(lone->getGitProject(), nullptr);
    EXPECT_EQ(title(RepositoryAction::pullPush), QStringLiteral("Pull/push"));
    EXPECT_EQ(repositoryActionFromRaw(1), RepositoryAction::clonePush);
    // A number that stands for no action gives nullopt instead of an invalid enum value.
    EXPECT_EQ(repositoryActionFromRaw(4), std::nullopt);
}

// Creation and clone work in a scratch folder of their own: a "tmp" of the user's stays whole.
TEST_F(ProjectRepositoryTest, creationAndCloneLeaveTheRepositoriesFolderAsTheyFoundIt) {
    writeFile(repositories, QStringLiteral("tmp/keep.md"), "mine\n");
    const auto created = folderWith({QStringLiteral("a.md")});
    ASSERT_EQ(created->gitDo(RepositoryAction::initCommit), std::nullopt);
    // Empty, so the b.md found afterwards can only have come from the remote.
    const auto cloned = folderWith({});
    cloned->settings.gitOrigin = QUrl::fromLocalFile(bareRemote({QStringLiteral("b.md")})).toString();
    ASSERT_EQ(cloned->gitDo(RepositoryAction::clonePush), std::nullopt);
    EXPECT_EQ(readFile(pathOf(*cloned) + QStringLiteral("/b.md")), "b.md\n");

    EXPECT_EQ(readFile(repositories + QStringLiteral("/tmp/keep.md")), "mine\n");
    const QString createdName = created->getRepositoryUrl().fileName();
    const QString clonedName = cloned->getRepositoryUrl().fileName();
    QStringList expected{QStringLiteral("tmp"), createdName, clonedName};
    expected.sort();
    // The comparison is exact: a scratch folder left behind by the creation or the clone would
    // appear as an extra entry.
    EXPECT_EQ(repositoriesEntries(), expected);
}

// An address that is no address makes no clone, and leaves nothing behind.
TEST_F(ProjectRepositoryTest, anOriginThatIsNoAddressGivesNoClone) {
    const auto folder = folderWith({QStringLiteral("a.md")});
    for (const QString &origin : {QStringLiteral("not an address"), QStringLiteral("::::")}) {
        folder->settings.gitOrigin = origin;
        // The failure shows as a null result, not as an exception.
        EXPECT_EQ(folder->cloneRepository(), nullptr);
        EXPECT_EQ(repositoriesEntries(), QStringList());
        EXPECT_FALSE(folder->hasRepository());
    }
}

// A clone into a folder with notes: the remote's version of a note replaces the local one only
// once the local one is kept beside it; notes the remote lacks stay as they are.
TEST_F(ProjectRepositoryTest, cloningOverNotesKeepsBothVersions) {
    // The fixture fills a file with its own relative name and a line end, so same.md is equal on
    // both sides. The files written next differ from the remote's and must be kept as copies.
    const auto folder = folderWith({QStringLiteral("same.md"), QStringLiteral("local only.md")});
    writeFile(pathOf(*folder), QStringLiteral("note.md"), "typed here\n");
    writeFile(pathOf(*folder), QStringLiteral("Draft.textbundle/text.md"), "bundle here\n");
    const QString bare = bareRemote({QStringLiteral("note.md"), QStringLiteral("same.md"),
                                     QStringLiteral("Draft.textbundle/text.md")});
    folder->settings.gitOrigin = QUrl::fromLocalFile(bare).toString();
    ASSERT_EQ(folder->gitDo(RepositoryAction::clonePush), std::nullopt);

    const QDir dir(pathOf(*folder));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("note.md"))), "note.md\n");
    const QStringList copies = dir.entryList({QStringLiteral("note (CONFLICT *).md")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFile(dir.filePath(copies.first())), "typed here\n");
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Draft.textbundle/text.md"))), "Draft.textbundle/text.md\n");
    // For a bundle the whole directory is copied under the conflict name, not the text.md inside
    // it.
    const QStringList bundles = dir.entryList({QStringLiteral("Draft (CONFLICT *).textbundle")}, QDir::Dirs);
    ASSERT_EQ(bundles.size(), 1);
    EXPECT_EQ(readFile(dir.filePath(bundles.first() + QStringLiteral("/text.md"))), "bundle here\n");
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("local only.md"))), "local only.md\n");
    // Equal contents are no conflict, so no copy is made.
    EXPECT_EQ(dir.entryList({QStringLiteral("same (CONFLICT*")}), QStringList());
}

// Two folders of one label whose paths share the first four MD5 digits would share one git
// directory; the second neither replaces nor commits into the first one's.
TEST_F(ProjectRepositoryTest, aGitDirectoryOfAnotherFolderIsRefused) {
    const auto first = folderWith({QStringLiteral("first.md")});
    ASSERT_EQ(first->gitDo(RepositoryAction::initCommit), std::nullopt);
    // Remembered to show at the end that the first folder's history was not touched.
    const QString head = git(*first, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    const QString gitDirectory = first->getRepositoryUrl().toLocalFile();

    // Another folder whose computed place is the same: the first folder's git directory.
    const auto second = folderWith({QStringLiteral("second.md")});
    // Two paths with the same four digits are hard to come by, so the collision is staged by
    // renaming. The second folder creates its own git directory, that one is moved aside, and the
    // first folder's directory takes its place.
    QDir().rename(gitDirectory, gitDirectory + QStringLiteral(".aside"));
    ASSERT_EQ(second->gitDo(RepositoryAction::initCommit), std::nullopt);
    const QString secondDirectory = second->getRepositoryUrl().toLocalFile();
    QDir().rename(secondDirectory, secondDirectory + QStringLiteral(".aside"));
    QDir().rename(gitDirectory + QStringLiteral(".aside"), secondDirectory);

    const GitError error = thrownBy([&] { second->getRepository(); });
    EXPECT_EQ(error.msg(), QStringLiteral("The repository ") + secondDirectory + QStringLiteral(" belongs to another folder"));
    EXPECT_EQ(error.desc(), QStringLiteral("its work tree is ") + pathOf(*first));
    // The same refusal reaches the caller of gitDo as text, and no commit is made.
    EXPECT_EQ(second->gitDo(RepositoryAction::commit), error.associatedValue());
    // Removal must respect the owner too: the directory still exists afterwards and its HEAD is
    // the one recorded above.
    second->removeRepository();
    ASSERT_TRUE(QFileInfo::exists(secondDirectory));
    EXPECT_EQ(GitFixture::runGit(pathOf(*first), {QStringLiteral("--git-dir"), secondDirectory, QStringLiteral("rev-parse"),
                                                  QStringLiteral("HEAD")}),
              head);

    // Nor does a new git directory move over one that is there.
    const GitError moved = thrownBy([&] { second->initBareRepository(); });
    EXPECT_EQ(moved.code(), GIT_EEXISTS);
    EXPECT_EQ(moved.desc(), QStringLiteral("a git directory is already there"));
    // The refused creation also has to clear away its scratch folder.
    EXPECT_EQ(repositoriesEntries().filter(QStringLiteral(".tmp-")), QStringList());
}

TEST_F(ProjectRepositoryTest, removingTheRepositoryDeletesItAndTheCommitsCache) {
    const auto folder = folderWith({QStringLiteral("a.md")});
    ASSERT_EQ(folder->gitDo(RepositoryAction::initCommit), std::nullopt);
    const QString cache = folder->getCommitsDiffsCache()->toLocalFile();
    // The cache file is put there by hand, so that its disappearance can be observed.
    writeFile(QFileInfo(cache).path(), QFileInfo(cache).fileName(), "{}");
    folder->removeRepository(progress.get());
    EXPECT_FALSE(folder->hasRepository());
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_EQ(lines.last(), QStringLiteral("git repository has been deleted"));
    // Only git data goes; the note in the work tree keeps its contents.
    EXPECT_EQ(readFile(pathOf(*folder) + QStringLiteral("/a.md")), "a.md\n");
}

}
