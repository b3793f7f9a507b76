/*
 * Builds small repositories with the git tool and checks which commits a note's history lists, how
 * the cache of changed paths is filled and kept, and what restoring an old commit touches. A test
 * makes a folder, adds commits from Step values and asks a Note made for a path in it. The Note
 * works through its Project, which holds the cache; a new Project over the same folder starts with
 * nothing but the cache file. getCommits lists nothing until that file exists, so the tests write
 * an empty one, "{}", or have the history cached first.
 */
#include "core/Business/Note.h"
#include "core/Business/Revision.h"
#include "core/Git/Commit.h"
#include "core/Git/FileHistoryIterator.h"
#include "core/Git/OID.h"
#include "core/Git/Repository.h"
#include "core/Git/RepositoryManager.h"
#include "tests/core/Business/GitFolderFixture.h"
#include "tests/support/StandardOutputCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <thread>
#include <QJsonDocument>
#include <QJsonObject>

using namespace GitFixture;

namespace {

// One commit of a fixture: files written (or removed, for none), made at a fixed minute.
struct Step {
    QString message;
    // Paths are relative to the folder. No content means that the file is removed, which is not
    // the same as empty content: that writes an empty file.
    QList<std::pair<QString, std::optional<QByteArray>>> files;
};

class NoteHistoryTest : public GitFolderTest {
protected:
    // A note folder whose repository the git tool makes, inside the folder or apart from it.
    std::shared_ptr<Project> repositoryFolder(bool apart = false) {
        // The setting is the reverse of the parameter. It has to be made before getRepositoryUrl
        // is asked where the repository goes.
        UserDefaultsManagement::setSeparateRepo(!apart);
        auto folder = folderWith({});
        const QString gitDir = folder->getRepositoryUrl().toLocalFile();
        runGit(pathOf(*folder), {QStringLiteral("--git-dir"), gitDir, QStringLiteral("init"), QStringLiteral("-q")});
        if (apart) {
            // A repository apart from its files does not know where they are, so core.worktree
            // names the note folder. core.bare has to be off, since git refuses the two together:
            // a bare repository has no work tree.
            runGit(pathOf(*folder), {QStringLiteral("--git-dir"), gitDir, QStringLiteral("config"),
                                     QStringLiteral("core.bare"), QStringLiteral("false")});
            runGit(pathOf(*folder), {QStringLiteral("--git-dir"), gitDir, QStringLiteral("config"),
                                     QStringLiteral("core.worktree"), pathOf(*folder)});
        }
        return folder;
    }

    // The git tool on the folder's repository, at the fixture's clock.
    QString tool(const Project &folder, const QStringList &args) {
        // Naming both folders makes the same call work for a repository inside the folder and for
        // one apart from it. The clock goes on by a minute with each call, so a commit() takes
        // two: in a new test "add" runs at 1673786156 and "commit" at 1673786216. Commits thereby
        // get distinct, rising dates, and an order from newest to oldest does not hang on commits
        // made within the same second.
        return runGit(pathOf(folder),
                      QStringList{QStringLiteral("--git-dir"), folder.getRepositoryUrl().toLocalFile(),
                                  QStringLiteral("--work-tree"), pathOf(folder)}
                          + args,
                      QString::number(1673786096 + 60 * ++minute) + QStringLiteral(" +0000"));
    }

    // Puts the files in place, stages additions and deletions alike with add -A, and commits.
    // Steps build on each other: a file that a step does not name keeps its content. Thanks to
    // --allow-empty a step without files still makes a commit.
    void commit(const Project &folder, const Step &step) {
        for (const auto &[path, content] : step.files) {
            if (content)
                writeFile(pathOf(folder), path, *content);
            else
                QFile::remove(pathOf(folder) + QLatin1Char('/') + path);
        }
        tool(folder, {QStringLiteral("add"), QStringLiteral("-A")});
        tool(folder, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                      QStringLiteral("-m"), step.message});
    }

    // The path need not exist as a file. Notes made from the same folder object share its cache in
    // memory, so a test that wants a cold cache passes a reopened folder.
    std::shared_ptr<Note> noteAt(const std::shared_ptr<Project> &folder, const QString &path) {
        return std::make_shared<Note>(QUrl::fromLocalFile(pathOf(*folder) + QLatin1Char('/') + path), folder);
    }

    // Keeps the order it is given, so the expected lists also check that a history runs from the
    // newest commit to the oldest.
    static QStringList messages(const std::vector<Commit> &commits) {
        QStringList result;
        for (const Commit &commit : commits)
            result.append(commit.summary());
        return result;
    }

    // A fresh folder object over the same folder: nothing of the cache in memory.
    static std::shared_ptr<Project> reopened(const Project &folder) {
        return std::make_shared<Project>(folder.url);
    }

    // Starts at zero in each test, as gtest makes a new fixture object for each one.
    int minute = 0;
};

const QByteArray one("one\n");
const QByteArray two("two\n");
const QByteArray three("three\n");

// A commit is listed when the note's path differs from the parent, or when the first commit holds
// it. A rename is not followed: "new.md" starts at C2 although its text came from "old.md". A
// deletion is listed when the file comes back later (C4, C2, C1), but not when it is the last
// change (C2, C1). For a TextBundle the text file counts, so C2, which changed info.json, is left
// out.
TEST_F(NoteHistoryTest, historiesOfSmallRepositories) {
    struct Row {
        const char *name;
        bool apart;
        QString note;
        QList<Step> steps;
        QStringList expected;
    };
    const QString bundle = QStringLiteral("Draft.textbundle");
    const QList<Row> rows = {
        {"added once, never changed", false, QStringLiteral("a.md"),
         {{"C1", {{"other.md", one}}}, {"C2", {{"a.md", one}}}, {"C3", {{"other.md", two}}}}, {"C2"}},
        {"changed later", false, QStringLiteral("a.md"),
         {{"C1", {{"a.md", one}}}, {"C2", {{"other.md", one}}}, {"C3", {{"a.md", two}}}}, {"C3", "C1"}},
        {"in the first commit", false, QStringLiteral("a.md"),
         {{"C1", {{"a.md", one}, {"b.md", one}}}, {"C2", {{"a.md", two}, {"c.md", one}}}}, {"C2", "C1"}},
        {"added after the first commit", false, QStringLiteral("c.md"),
         {{"C1", {{"a.md", one}, {"b.md", one}}}, {"C2", {{"a.md", two}, {"c.md", one}}}}, {"C2"}},
        {"deleted and added again", false, QStringLiteral("a.md"),
         {{"C1", {{"a.md", one}}}, {"C2", {{"a.md", std::nullopt}, {"b.md", one}}}, {"C3", {{"b.md", two}}},
          {"C4", {{"a.md", two}}}},
         {"C4", "C2", "C1"}},
        {"deleted at last", false, QStringLiteral("a.md"),
         {{"C1", {{"a.md", one}}}, {"C2", {{"a.md", two}}}, {"C3", {{"a.md", std::nullopt}, {"b.md", one}}}},
         {"C2", "C1"}},
        {"renamed", false, QStringLiteral("new.md"),
         {{"C1", {{"old.md", one}}}, {"C2", {{"old.md", std::nullopt}, {"new.md", one}}}, {"C3", {{"b.md", one}}}},
         {"C2"}},
        {"a TextBundle's text file", false, bundle,
         {{"C1", {{bundle + "/text.md", one}, {bundle + "/info.json", "{}"}}},
          {"C2", {{bundle + "/info.json", "{\"version\":2}"}}},
          {"C3", {{bundle + "/text.md", two}}}},
         {"C3", "C1"}},
        {"in a subfolder of a repository apart", true, QStringLiteral("sub/a.md"),
         {{"C1", {{"sub/a.md", one}, {"a.md", one}}}, {"C2", {{"a.md", two}}}, {"C3", {{"sub/a.md", two}}}},
         {"C3", "C1"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto folder = repositoryFolder(row.apart);
        for (const Step &step : row.steps)
            commit(*folder, step);
        // From the diffs, with an empty cache; then from the cache the caching run wrote.
        writeFile(QFileInfo(folder->getCommitsDiffsCache()->toLocalFile()).path(),
                  QFileInfo(folder->getCommitsDiffsCache()->toLocalFile()).fileName(), "{}");
        EXPECT_EQ(messages(noteAt(folder, row.note)->getCommits()), row.expected);
        // One new object works out the cache and writes it, and another reads it back. The last
        // check thus cannot lean on entries that the first lookup left in memory.
        const auto cached = reopened(*folder);
        cached->cacheHistory();
        const auto fromCache = reopened(*folder);
        fromCache->loadCommitsCache();
        // The first commit has no parent to be compared with and gets no entry: three steps give
        // two entries, two steps give one.
        EXPECT_EQ(fromCache->commitsCache.size(), row.steps.size() - 1);
        EXPECT_EQ(messages(noteAt(fromCache, row.note)->getCommits()), row.expected);
    }
}

// Every pull that merges makes merged histories: a commit is compared with each of its parents.
TEST_F(NoteHistoryTest, mergedHistories) {
    const auto folder = repositoryFolder();
    const auto onBranch = [&](const QString &branch) {
        tool(*folder, {QStringLiteral("checkout"), QStringLiteral("-q"), branch});
    };
    // C1 forks into S1 on the side branch and M1 on the main one, and "Merge side" joins them.
    // Then S2 and M2 both change c.md, and "Merge conflict" joins those two.
    commit(*folder, {"C1", {{"a.md", one}, {"b.md", one}, {"c.md", one}}});
    // Asked for and not written out, since the name of the first branch depends on the git
    // configuration.
    const QString main = tool(*folder, {QStringLiteral("branch"), QStringLiteral("--show-current")});
    tool(*folder, {QStringLiteral("branch"), QStringLiteral("side")});
    onBranch(QStringLiteral("side"));
    commit(*folder, {"S1", {{"a.md", "a side\n"}}});
    onBranch(main);
    commit(*folder, {"M1", {{"b.md", two}}});
    // The two sides changed different files, so this merge needs no hand: a.md comes from S1 and
    // b.md from M1.
    tool(*folder, {QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-ff"), QStringLiteral("-m"),
                   QStringLiteral("Merge side"), QStringLiteral("side")});
    onBranch(QStringLiteral("side"));
    commit(*folder, {"S2", {{"c.md", "c side\n"}}});
    onBranch(main);
    commit(*folder, {"M2", {{"c.md", "c main\n"}}});
    // Both changed c.md: the merge stops at the conflict, which is resolved with text of neither side.
    QProcess merge;
    // This merge has to fail, so the process is started directly and its exit code read. The
    // writer's identity is passed along so that a missing one cannot be the reason for the
    // failure.
    merge.setWorkingDirectory(pathOf(*folder));
    merge.start(QStringLiteral("git"), {QStringLiteral("-c"), QStringLiteral("user.name=Test Writer"), QStringLiteral("-c"),
                                         QStringLiteral("user.email=writer@example.com"), QStringLiteral("merge"),
                                         QStringLiteral("-q"), QStringLiteral("--no-ff"), QStringLiteral("side")});
    merge.waitForFinished(60000);
    ASSERT_NE(merge.exitCode(), 0) << "no conflict";
    writeFile(pathOf(*folder), QStringLiteral("c.md"), "c both\n");
    // The step names no files, but add -A marks c.md as resolved, and with the merge still under
    // way the commit gets both sides as its parents.
    commit(*folder, {"Merge conflict", {}});
    writeFile(QFileInfo(folder->getCommitsDiffsCache()->toLocalFile()).path(),
              QFileInfo(folder->getCommitsDiffsCache()->toLocalFile()).fileName(), "{}");

    // The side's change is listed, the merge that only took it is not, nor are the other side's commits.
    const QStringList a{"S1", "C1"};
    const QStringList b{"M1", "C1"};
    // The merge's c.md has a text that neither parent has, so the merge itself is a change and is
    // listed beside the changes of both sides. M2 was made after S2 and therefore comes before it.
    const QStringList c{"Merge conflict", "M2", "S2", "C1"};
    EXPECT_EQ(messages(noteAt(folder, QStringLiteral("a.md"))->getCommits()), a);
    EXPECT_EQ(messages(noteAt(folder, QStringLiteral("b.md"))->getCommits()), b);
    EXPECT_EQ(messages(noteAt(folder, QStringLiteral("c.md"))->getCommits()), c);
    const auto cached = reopened(*folder);
    cached->cacheHistory();
    EXPECT_EQ(messages(noteAt(cached, QStringLiteral("a.md"))->getCommits()), a);
    EXPECT_EQ(messages(noteAt(cached, QStringLiteral("c.md"))->getCommits()), c);
    const QString last = tool(*folder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    // What counts for a merge is a path that differs from both parents. Against M2 this one
    // differs in c.md; against S2 it differs in b.md and c.md, as the side branch never took M1.
    // Common to both is c.md.
    EXPECT_EQ(cached->commitsCache.entry(last), QStringList{"c.md"});
    // HEAD~2 follows the first parents: "Merge conflict", M2, "Merge side". That merge differs
    // from M1 in a.md and from S1 in b.md, with nothing in common, so its entry is an empty list.
    const QString first = tool(*folder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD~2")});
    EXPECT_EQ(cached->commitsCache.entry(first), QStringList()) << "the clean merge changed nothing of its own";
}

TEST_F(NoteHistoryTest, theCacheFileDecidesAndKeepsWhatItKnows) {
    const auto folder = repositoryFolder();
    commit(*folder, {"C1", {{"a.md", one}}});
    const QString cache = folder->getCommitsDiffsCache()->toLocalFile();
    const auto note = noteAt(folder, QStringLiteral("a.md"));

    // Only once the folder's history was cached is there one; a single commit caches nothing.
    EXPECT_EQ(messages(note->getCommits()), QStringList());
    folder->cacheHistory(progress.get());
    EXPECT_EQ(readFile(cache), "{}");
    // The same note object finds its history now, so the earlier empty answer was not remembered.
    // C1 is listed although the cache holds no entry for it.
    EXPECT_EQ(messages(note->getCommits()), QStringList{"C1"});
    EXPECT_EQ(lines, (QStringList{"git history caching ...", "git history caching done 🤟"}));

    // An entry the cache has is believed without a diff, and a caching run leaves it alone.
    commit(*folder, {"C2", {{"b.md", one}}});
    const QString second = tool(*folder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    // This entry is false: C2 changed b.md, yet it is stored as a change of a.md. When C2 turns up
    // in the history of a.md, it can only have come from the cache.
    writeFile(QFileInfo(cache).path(), QFileInfo(cache).fileName(),
              QStringLiteral("{\"%1\":[\"a.md\"]}").arg(second).toUtf8());
    const auto believing = reopened(*folder);
    EXPECT_EQ(messages(noteAt(believing, QStringLiteral("a.md"))->getCommits()), (QStringList{"C2", "C1"}));

    // A file deleted while running comes back with the old entries and the new ones.
    QFile::remove(cache);
    commit(*folder, {"C3", {{"a.md", two}}});
    const QString third = tool(*folder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    // This folder object still has C2's entry in memory. A run that started over from the commits
    // would write b.md for C2, so finding a.md in the file shows that the entry was kept. C3 is
    // new and gets its true path, and C1 has no entry as the first commit.
    believing->cacheHistory();
    const QJsonObject written = QJsonDocument::fromJson(readFile(cache)).object();
    QStringList keys{second, third};
    // QJsonObject returns its keys sorted, while commit ids follow no order in time.
    keys.sort();
    EXPECT_EQ(written.keys(), keys);
    EXPECT_EQ(written.value(second).toVariant().toStringList(), QStringList{"a.md"});
    EXPECT_EQ(written.value(third).toVariant().toStringList(), QStringList{"a.md"});

    // A file of another shape is an empty cache, said nowhere.
    for (const QByteArray &other : {QByteArray("[1,2]"), QByteArray("{\"x\":[3]}"), QByteArray("{\"x\":\"a.md\"}"),
                                    QByteArray("not json")}) {
        SCOPED_TRACE(other.toStdString());
        writeFile(QFileInfo(cache).path(), QFileInfo(cache).fileName(), other);
        const auto fresh = reopened(*folder);
        const StandardOutputCapture output;
        fresh->loadCommitsCache();
        EXPECT_EQ(output.text(), QString());
        EXPECT_TRUE(fresh->commitsCache.isEmpty());
    }
}

// The folder's own commits and clones keep the cache up to date.
TEST_F(NoteHistoryTest, commitsOfTheFolderCacheTheirHistory) {
    // Here the commits come from gitDo and the test writes no cache file itself. The history can
    // be listed only because gitDo had it cached. gitDo returns no value when it succeeds.
    const auto folder = folderWith({QStringLiteral("a.md")});
    ASSERT_EQ(folder->gitDo(RepositoryAction::initCommit), std::nullopt);
    writeFile(pathOf(*folder), QStringLiteral("a.md"), "typed\n");
    ASSERT_EQ(folder->gitDo(RepositoryAction::commit), std::nullopt);
    EXPECT_EQ(messages(noteAt(folder, QStringLiteral("a.md"))->getCommits()),
              (QStringList{"Usual commit", "Usual commit"}));
    EXPECT_EQ(reopened(*folder)->hasCommitsDiffsCache(), true);
    // Entries belong to commits with a parent, so two of them mean three commits, one of which is
    // not in the history of a.md.
    EXPECT_EQ(QJsonDocument::fromJson(readFile(folder->getCommitsDiffsCache()->toLocalFile())).object().size(), 2);

    const auto clone = folderWith({});
    clone->settings.gitOrigin = QUrl::fromLocalFile(bareRemote({QStringLiteral("n.md")})).toString();
    // "First" can be listed afterwards only if cloning also leaves a cache file behind; without
    // one the answer would be empty.
    ASSERT_EQ(clone->gitDo(RepositoryAction::clonePush), std::nullopt);
    EXPECT_EQ(messages(noteAt(clone, QStringLiteral("n.md"))->getCommits()), QStringList{"First"});
}

// checkout puts back the note's own path from an older commit and leaves the rest of the work tree
// alone. Inside a bundle, files that the commit lacks are removed, while a note that the commit
// does not hold at all keeps its text.
TEST_F(NoteHistoryTest, restoreChangesOnlyTheNote) {
    const auto folder = repositoryFolder();
    const QString bundle = QStringLiteral("Draft.textbundle");
    commit(*folder, {"C1", {{"a.md", one}, {"other.md", one}, {bundle + "/text.md", one}}});
    const QString first = tool(*folder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    commit(*folder, {"C2", {{"a.md", two}, {"other.md", two}, {bundle + "/text.md", two},
                            {bundle + "/assets/image.png", three}, {"new.md", one}}});
    // No commit holds this text, so a restore that reached beyond its own note would lose it for
    // good.
    writeFile(pathOf(*folder), QStringLiteral("other.md"), "typed, not committed\n");
    const auto repository = folder->getRepository();
    // This variable hides the fixture's commit() for the rest of the test, so further steps have
    // to be committed above it.
    const Commit commit = repository->commitLookup(OID::withSha(first));

    noteAt(folder, QStringLiteral("a.md"))->checkout(commit);
    EXPECT_EQ(readFile(pathOf(*folder) + QStringLiteral("/a.md")), one);
    EXPECT_EQ(readFile(pathOf(*folder) + QStringLiteral("/other.md")), "typed, not committed\n");
    // The first column is the index, the second the work tree. "M  a.md" says that the restored
    // text is staged as well; " M other.md" says that the typed text is only in the work tree.
    EXPECT_EQ(tool(*folder, {QStringLiteral("status"), QStringLiteral("--porcelain")}),
              QStringLiteral("M  a.md\n M other.md"));

    noteAt(folder, bundle)->checkout(commit);
    EXPECT_EQ(readFile(pathOf(*folder) + QLatin1Char('/') + bundle + QStringLiteral("/text.md")), one);
    // The image came with C2. Writing back the old files alone would leave it lying in the bundle.
    EXPECT_FALSE(QFileInfo::exists(pathOf(*folder) + QLatin1Char('/') + bundle + QStringLiteral("/assets/image.png")));

    // A commit from before the note was made restores nothing, and says so.
    {
        const StandardOutputCapture output;
        noteAt(folder, QStringLiteral("new.md"))->checkout(commit);
        EXPECT_TRUE(output.text().contains(QStringLiteral("does not hold it"))) << output.text().toStdString();
        EXPECT_FALSE(output.text().contains(QStringLiteral("Successful checkout"))) << output.text().toStdString();
    }
    EXPECT_EQ(readFile(pathOf(*folder) + QStringLiteral("/new.md")), one);

    // Through a revision the note is read anew.
    const auto note = noteAt(folder, QStringLiteral("other.md"));
    // The typed text of other.md gives way this time, because it is now the note being restored.
    // contentString shows the old text without a call to load in between. The revision carries a
    // commit and no URL.
    note->restore(Revision{0, std::nullopt, repository->commitLookup(OID::withSha(first))});
    EXPECT_EQ(note->contentString(), QStringLiteral("one\n"));
}

TEST_F(NoteHistoryTest, pathsBelowTheGitFolder) {
    const auto folder = repositoryFolder();
    // The accent is a character of its own after the e. The spelling with a single accented letter
    // looks the same but has other bytes, which makes it another path in a git tree.
    const QString decomposed = QStringLiteral("Cafe\u0301.md");
    commit(*folder, {"C1", {{"x/n/a.md", one}, {"private/a.md", one}, {decomposed, one}, {"B.textbundle/text.md", one}}});
    // The folder's own path occurs again further down; only the leading one goes.
    const QString again = QStringLiteral("x") + pathOf(*folder) + QStringLiteral("/a.md");
    // For a folder "/tmp/n" this file is "/tmp/n/x/tmp/n/a.md", and its path in the repository is
    // "x/tmp/n/a.md". Taking out each occurrence of the folder would leave "/x/a.md".
    writeFile(pathOf(*folder), again, one);
    const QString link = TestEnvironment::makeTempDir(QStringLiteral("link")) + QStringLiteral("/notes");
    ASSERT_TRUE(QFile::link(pathOf(*folder), link));
    // The note's URL runs through a link that lies elsewhere, so it does not begin with the
    // folder's path. The path below the folder is found only once the link is resolved.
    const auto linked = std::make_shared<Note>(QUrl::fromLocalFile(link + QStringLiteral("/x/n/a.md")), folder);
    // It has this folder as its project but lies in a temporary one of its own, so it has no path
    // in the repository and no history.
    const auto outside = std::make_shared<Note>(QUrl::fromLocalFile(TestEnvironment::makeTempDir() + QStringLiteral("/a.md")), folder);

    // The prefix is the path as the disk spells it, which for a bundle is the bundle's folder. The
    // history path is the one whose changes are listed: the text file inside a bundle, and a name
    // with its accents joined to their letters.
    struct Row {
        std::shared_ptr<Note> note;
        std::optional<QString> prefix;
        std::optional<QString> history;
    };
    const Row rows[] = {
        {noteAt(folder, QStringLiteral("x/n/a.md")), QStringLiteral("x/n/a.md"), QStringLiteral("x/n/a.md")},
        {noteAt(folder, again), again, again},
        {noteAt(folder, QStringLiteral("private/a.md")), QStringLiteral("private/a.md"), QStringLiteral("private/a.md")},
        {noteAt(folder, decomposed), decomposed, QStringLiteral("Caf\u00e9.md")},
        {noteAt(folder, QStringLiteral("B.textbundle")), QStringLiteral("B.textbundle"), QStringLiteral("B.textbundle/text.md")},
        {linked, QStringLiteral("x/n/a.md"), QStringLiteral("x/n/a.md")},
        {outside, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.note->url().toLocalFile().toStdString());
        EXPECT_EQ(row.note->getGitPathPrefix(), row.prefix);
        EXPECT_EQ(row.note->getGitPath(true), row.history);
    }

    // The commit knows the decomposed name as it was written: history and restore find it.
    folder->cacheHistory();
    // The history path has the joined spelling while C1 holds the decomposed one, so lookup and
    // restore both have to bridge the two. The file is overwritten before the checkout, or the old
    // text would prove nothing.
    const auto cafe = noteAt(folder, decomposed);
    const auto commits = cafe->getCommits();
    EXPECT_EQ(messages(commits), QStringList{"C1"});
    writeFile(pathOf(*folder), decomposed, two);
    // front() on an empty vector is undefined, so the test stops here if no commit was found.
    ASSERT_FALSE(commits.empty());
    cafe->checkout(commits.front());
    EXPECT_EQ(readFile(pathOf(*folder) + QLatin1Char('/') + decomposed), one);
    EXPECT_EQ(outside->getCommits().size(), 0u);
}

TEST_F(NoteHistoryTest, errorsOfTheWalk) {
    // Nothing to walk from.
    const auto empty = repositoryFolder();
    // Without a commit the run leaves no file at all, unlike the "{}" that a single commit gives.
    empty->cacheHistory();
    EXPECT_FALSE(QFileInfo::exists(empty->getCommitsDiffsCache()->toLocalFile()));
    const auto repository = empty->getRepository();
    try {
        // The constructor already sets up the walk and throws when HEAD leads to no commit, so the
        // error comes before a first element is asked for.
        FileHistoryIterator iterator(repository, QStringLiteral("a.md"), QStringLiteral("HEAD"), empty);
        ADD_FAILURE() << "a walk without commits";
    } catch (const GitError &error) {
        EXPECT_EQ(error.msg(), QStringLiteral("Unable to set rev walker for 'HEAD'"));
    }
    writeFile(pathOf(*empty), QStringLiteral("a.md"), one);
    writeFile(QFileInfo(empty->getCommitsDiffsCache()->toLocalFile()).path(),
              QFileInfo(empty->getCommitsDiffsCache()->toLocalFile()).fileName(), "{}");
    // The cache file is in place now, so the empty answer comes from the walk that cannot start
    // and not from a missing file. getCommits does not pass the error on to its caller.
    EXPECT_EQ(noteAt(empty, QStringLiteral("a.md"))->getCommits().size(), 0u);

    // A commit whose tree is gone is skipped, with a line that says so; the others are listed.
    const auto folder = repositoryFolder();
    commit(*folder, {"C1", {{"a.md", one}}});
    commit(*folder, {"C2", {{"a.md", two}, {"b.md", one}}});
    commit(*folder, {"C3", {{"b.md", two}}});
    commit(*folder, {"C4", {{"a.md", three}}});
    // Counted back from C4, HEAD~2 is C2.
    const QString tree = tool(*folder, {QStringLiteral("rev-parse"), QStringLiteral("HEAD~2^{tree}")});
    // A loose object lies under its id: the first two digits name the folder, the rest the file,
    // so a tree "ab12..." is "objects/ab/12...". This works while the repository is new and its
    // objects are not packed.
    ASSERT_TRUE(QFile::remove(folder->getRepositoryUrl().toLocalFile() + QStringLiteral("/objects/") + tree.left(2)
                              + QLatin1Char('/') + tree.mid(2)));
    writeFile(QFileInfo(folder->getCommitsDiffsCache()->toLocalFile()).path(),
              QFileInfo(folder->getCommitsDiffsCache()->toLocalFile()).fileName(), "{}");
    QStringList found;
    {
        const StandardOutputCapture output;
        found = messages(noteAt(folder, QStringLiteral("a.md"))->getCommits());
        EXPECT_TRUE(output.text().contains(QStringLiteral("Unable to find next OID "))) << output.text().toStdString();
    }
    EXPECT_TRUE(found.contains("C4")) << found.join(',').toStdString();
    EXPECT_TRUE(found.contains("C1")) << found.join(',').toStdString();
    // C2 cannot be compared without its tree. Comparing C3 needs the same tree as its parent's
    // side, so the test claims nothing about C3.
    EXPECT_FALSE(found.contains("C2")) << found.join(',').toStdString();
}

// Revisions of the older kind are folders named like the note in the folder's history store.
TEST_F(NoteHistoryTest, olderRevisionsFollowTheNoteAndGoWithIt) {
    const auto folder = repositoryFolder();
    commit(*folder, {"C1", {{"a.md", one}}});
    folder->cacheHistory();
    const auto note = noteAt(folder, QStringLiteral("a.md"));
    const auto revisions = note->listRevisions();
    ASSERT_EQ(revisions.size(), 1u);
    // A revision from git takes its timestamp from the commit's date in seconds and has no URL.
    EXPECT_EQ(revisions.front().timestamp, double(revisions.front().commit->date().toSecsSinceEpoch()));
    EXPECT_EQ(revisions.front().url, std::nullopt);

    const QString store = folder->getHistoryURL().toLocalFile();
    EXPECT_EQ(note->getRepositoryUrl(), QUrl::fromLocalFile(store + QStringLiteral("/a.md")));
    // The folder in the store has the note's whole file name, extension included, and a revision
    // is a file inside it.
    writeFile(store, QStringLiteral("a.md/1.md"), one);
    // The two URLs decide what is moved. There is no b.md in the note folder, and the stored
    // revisions go over to that name all the same.
    note->moveHistory(note->url(), QUrl::fromLocalFile(pathOf(*folder) + QStringLiteral("/b.md")));
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral("/a.md")));
    EXPECT_EQ(readFile(store + QStringLiteral("/b.md/1.md")), one);
    const auto moved = noteAt(folder, QStringLiteral("b.md"));
    moved->dropRevisions();
    EXPECT_FALSE(QFileInfo::exists(store + QStringLiteral("/b.md")));
}

// The history menus ask on their threads while the git queue caches the same folder.
TEST_F(NoteHistoryTest, historyRequestsWhileTheFolderIsCached) {
    const auto folder = repositoryFolder();
    // n1.md is written at i = 1, 5, 9 and so on up to 37, which makes the ten commits asserted
    // below. The text is the number i, so each write is a real change.
    for (int i = 0; i < 40; ++i)
        commit(*folder, {QStringLiteral("C%1").arg(i), {{QStringLiteral("n%1.md").arg(i % 4), QByteArray::number(i)}}});
    const QString cache = folder->getCommitsDiffsCache()->toLocalFile();
    writeFile(QFileInfo(cache).path(), QFileInfo(cache).fileName(), "{}");
    // Worked out on one thread with a folder object of its own, so the rounds below start without
    // its entries.
    const QStringList expected = messages(noteAt(reopened(*folder), QStringLiteral("n1.md"))->getCommits());
    ASSERT_EQ(expected.size(), 10);

    // Which thread gets ahead can differ each time, hence the many rounds. Each begins with an
    // emptied file and a new folder object, so there are entries to work out again.
    for (int round = 0; round < 30; ++round) {
        writeFile(QFileInfo(cache).path(), QFileInfo(cache).fileName(), "{}");
        const auto shared = reopened(*folder);
        const auto note = noteAt(shared, QStringLiteral("n1.md"));
        std::atomic<int> wrong = 0;
        // Both threads share one Project. However much of the cache is filled when the menu thread
        // asks, the list has to be complete, since a missing entry can be worked out from the
        // diff.
        std::thread menu([&] {
            for (int i = 0; i < 5; ++i) {
                if (messages(note->getCommits()) != expected)
                    ++wrong;
            }
        });
        std::thread queue([&] { shared->cacheHistory(); });
        // The threads use variables of this round by reference, so both must end before the
        // results are read and the round's scope closes.
        menu.join();
        queue.join();
        EXPECT_EQ(wrong.load(), 0) << "round " << round;
        // Forty commits less the first, which has no parent: no entry may get lost when both
        // threads fill the cache.
        EXPECT_EQ(shared->commitsCache.size(), 39);
    }
}

}
