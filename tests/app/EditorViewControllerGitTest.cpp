/*
 * Exercises the git actions of a running main window against real repositories: saving a revision,
 * restoring one, taking a snapshot and the periodic pull. Each test edits files on disk or moves
 * the injected clock, calls the controller, drains the git queue and then the main thread, and
 * checks the result through the git command line, the remote, the alerts or the editor. The
 * window, the default folder's repository and its remote are shared by the whole suite, so a test
 * must not count on a fresh history; per-test settings, the clock and the open alerts are reset
 * after each one.
 */
#include "app/EditorViewController.h"
#include "app/GitWork.h"
#include "app/MainWindowRequests.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "core/Git/Commit.h"
#include "core/Git/GitBackupSchedule.h"
#include "core/Git/Head.h"
#include "core/Git/Repository.h"
#include "platform/MemorySecretStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/support/SshServer.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <csignal>

namespace {

// Runs the real git program and blocks for up to 60 seconds. A non-zero exit is recorded as a test
// failure but does not stop the caller, which still gets whatever was printed. The output is
// trimmed, so expected file contents compared with it must leave out the final newline.
QString runGit(const QString &dir, const QStringList &args) {
    QProcess process;
    process.setWorkingDirectory(dir);
    // The identity is given as -c options, which git accepts ahead of the subcommand, so commits
    // work on a machine with no user configured.
    process.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Test Writer"),
                                                     QStringLiteral("-c"), QStringLiteral("user.email=writer@example.com")}
                                             + args);
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << args.join(u' ').toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// An empty dir makes relative the complete path; the tests use that for the lock file, whose path
// is already absolute.
void writeFile(const QString &dir, const QString &relative, const QByteArray &content) {
    NoteTestSupport::writeFile(dir.isEmpty() ? relative : dir + u'/' + relative, content);
}

// A file that can't be opened reads as empty bytes, so a missing file shows up as a failed content
// comparison.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window over a small library whose default folder has a repository with a local bare
// remote; the timers' actions are called directly under a clock the test sets.
class EditorGit : public ::testing::Test {
protected:
    // The secret store and the settings are in place before the window starts, so it comes up with
    // them already in force. The window is kept as a raw pointer and deleted by the matching
    // teardown.
    static void SetUpTestSuite() {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        UserDefaultsManagement::setGitStorage(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("Repositories"))));
        UserDefaultsManagement::setSeparateRepo(false);
        UserDefaultsManagement::setBackupManually(true);
        // No welcome note, whose selection a moment after the start would take the editor.
        UserDefaultsManagement::setShowWelcome(false);
        SelectionLibrary::write();
        s_main = SelectionLibrary::start().release();
    }
    static void TearDownTestSuite() {
        // Running operations must end before the window goes, since they leave work for the main
        // thread that may concern it.
        GitWork::gitQueue()->waitUntilAllOperationsAreFinished();
        delete s_main;
        s_main = nullptr;
        SecretStore::setShared(nullptr);
    }
    void TearDown() override {
        // Draining comes first because finished work can still raise an alert, which has to exist
        // before the loop below can close it.
        drain();
        for (QMessageBox *alert : window()->findChildren<QMessageBox *>())
            alert->close();
        EXPECT_TRUE(AppTestSupport::waitUntil(alertsClosed));
        GitBackupSchedule::setClock({});
        // A value left here would make the next test's first restore look like part of an ongoing
        // series, and it would make no auto-save commit.
        GitWork::prevCommit.reset();
        UserDefaultsManagement::setAskCommitMessage(false);
    }

    static ViewController *controller() { return &AppTestSupport::mainViewController(); }
    static QWidget *window() { return AppTestSupport::hostOf<MainWindowRequests>(*controller()).view()->window(); }
    static std::shared_ptr<Project> root() { return Storage::shared().getDefault(); }
    static QString rootPath() { return root()->url.toLocalFile(); }
    // The git work asked for so far has run, and so has what it left for the main thread.
    static void drain() {
        // The queue is waited on before the main thread's work, because the operations are what
        // post that work. This covers the current queue alone: one that a pull check has replaced
        // must be waited on through a pointer kept from earlier.
        GitWork::gitQueue()->waitUntilAllOperationsAreFinished();
        EXPECT_TRUE(AppTestSupport::queuedWorkRan());
    }
    // Tests visibility, not existence, so a closed alert that is still a child of the window does
    // not count as open.
    static bool alertsClosed() {
        const QList<QMessageBox *> alerts = window()->findChildren<QMessageBox *>();
        return std::none_of(alerts.begin(), alerts.end(), [](const QMessageBox *alert) { return alert->isVisible(); });
    }
    // The default folder with a repository and a remote holding its first commit.
    static QString versionRoot() {
        // Repeated calls reuse the repository, so each test can call this whatever ran before.
        // After a test has removed the repository, the next call builds it again with a new bare
        // remote, and s_remote changes with it.
        if (!root()->hasRepository()) {
            EXPECT_EQ(root()->gitDo(RepositoryAction::initCommit), std::nullopt);
            s_remote = TestEnvironment::makeTempDir(QStringLiteral("origin"));
            runGit(s_remote, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
            root()->setGitOrigin(QUrl::fromLocalFile(s_remote).toString());
            root()->push();
        }
        return s_remote;
    }
    static QString git(const QStringList &args) {
        // With --git-dir given and no work tree named, git takes the current directory as the work
        // tree, so commands such as status compare against the default folder.
        return runGit(rootPath(), QStringList{QStringLiteral("--git-dir"), root()->getRepositoryUrl().toLocalFile()} + args);
    }
    // Newest first, as git log prints them: first() is the latest commit and size() the length of
    // the history.
    static QStringList subjects() { return git({QStringLiteral("log"), QStringLiteral("--format=%s")}).split(u'\n'); }
    static std::shared_ptr<const Commit> head() {
        return std::make_shared<const Commit>(root()->getRepository()->head().targetCommit());
    }
    // Returns the first visible alert, or null if none is showing. The window keeps ownership.
    static QMessageBox *shownAlert() {
        const auto alerts = window()->findChildren<QMessageBox *>();
        for (QMessageBox *alert : alerts) {
            if (alert->isVisible())
                return alert;
        }
        return nullptr;
    }

    static inline MainWindowController *s_main = nullptr;
    static inline QString s_remote;
};

TEST_F(EditorGit, aRevisionWithoutRepositoryAlertsAndWithThePromptTakesTheTypedMessage) {
    // Whatever ran before.
    root()->removeRepository(nullptr);
    ASSERT_FALSE(root()->hasRepository());
    AppTestSupport::hostOf<EditorViewController>(*controller()).saveRevision();
    // Looked up without draining: the alert is expected to be up by the time saveRevision returns.
    QMessageBox *missing = shownAlert();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->text(), QStringLiteral("Repository not found"));
    EXPECT_EQ(missing->informativeText(), QStringLiteral("Please init git repository before (Preferences -> Git -> Init/commit)"));
    missing->close();
    ASSERT_TRUE(AppTestSupport::waitUntil(alertsClosed));

    versionRoot();
    UserDefaultsManagement::setAskCommitMessage(true);
    UserDefaultsManagement::setLastCommitMessage(QStringLiteral("Earlier words"));
    // The prompt must not block, as saveRevision has to return before the field can be filled and
    // OK clicked. The field is expected to hold "Earlier words" on each call, so the second call
    // also shows that the empty first answer did not replace the remembered message. A failed
    // ASSERT here leaves the lambda, not the test.
    const auto answer = [](const QString &typed) {
        AppTestSupport::hostOf<EditorViewController>(*controller()).saveRevision();
        auto *prompt = window()->findChild<QDialog *>(QStringLiteral("commitMessagePrompt"));
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowModality(), Qt::WindowModal);
        auto *field = prompt->findChild<QLineEdit *>();
        EXPECT_EQ(field->text(), QStringLiteral("Earlier words"));
        EXPECT_EQ(field->size(), QSize(290, 60));
        field->setText(typed);
        for (QPushButton *button : prompt->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("OK"))
                button->click();
        }
        drain();
    };
    // An empty field commits the default message and keeps the last one.
    writeFile(rootPath(), QStringLiteral("Shopping.md"), "# Shopping\n\nBread too.\n");
    answer(QString());
    EXPECT_EQ(subjects().first(), QStringLiteral("Usual commit"));
    EXPECT_EQ(UserDefaultsManagement::lastCommitMessage(), QStringLiteral("Earlier words"));
    // Reading the subject from the bare remote shows that saving a revision pushes as well as
    // commits.
    EXPECT_EQ(runGit(s_remote, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}),
              QStringLiteral("Usual commit"));
    // Nothing changed: nothing to commit shows nothing.
    answer(QString());
    EXPECT_EQ(shownAlert(), nullptr);

    UserDefaultsManagement::setAskCommitMessage(false);
    writeFile(rootPath(), QStringLiteral("Shopping.md"), "# Shopping\n\nBread and jam.\n");
    // Git guards index writes with index.lock, so a file already there makes the commit fail on
    // demand.
    const QString lock = root()->getRepositoryUrl().toLocalFile() + QStringLiteral("/index.lock");
    writeFile(QString(), lock, "");
    AppTestSupport::hostOf<EditorViewController>(*controller()).saveRevision();
    drain();
    // Removed before the assertions, since an early return would otherwise leave every later
    // commit in this repository failing.
    QFile::remove(lock);
    QMessageBox *error = shownAlert();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("Git error"));
    EXPECT_EQ(error->icon(), QMessageBox::Critical);
    EXPECT_FALSE(error->informativeText().isEmpty());
}

TEST_F(EditorGit, restoresMakeOneAutoSaveCommitPerSeriesAndTheTextTypedLastIsInIt) {
    versionRoot();
    const auto note = SelectionLibrary::note("/Shopping.md");
    ASSERT_TRUE(note);
    const QString file = rootPath() + QStringLiteral("/Shopping.md");
    writeFile(rootPath(), QStringLiteral("Shopping.md"), "# Shopping\n\nVersion one #groceries\n");
    root()->commit(QStringLiteral("one"));
    const auto one = head();
    writeFile(rootPath(), QStringLiteral("Shopping.md"), "# Shopping\n\nVersion two\n");
    root()->commit(QStringLiteral("two"));
    const auto two = head();
    // Shown as text: a page would leave the editor's text empty.
    AppTestSupport::hostOf<MainWindowWidgets>(*controller()).mainEditor()->changePreviewState(false);
    AppTestSupport::hostOf<MainWindowWidgets>(*controller()).mainEditor()->fill(note, false, true);

    // Typed just before the restore: its waiting write reaches the auto-save commit.
    note->saveAttributed(AttributedString(QStringLiteral("# Shopping\n\nTyped last\n")));
    // The waiting text is committed first and the file is then overwritten: HEAD holds "Typed
    // last" while the disk holds version one.
    AppTestSupport::hostOf<EditorViewController>(*controller()).checkoutRevision(one);
    drain();
    EXPECT_EQ(subjects().first(), QStringLiteral("Auto save on history checkout"));
    EXPECT_EQ(git({QStringLiteral("show"), QStringLiteral("HEAD:Shopping.md")}), QStringLiteral("# Shopping\n\nTyped last"));
    EXPECT_EQ(readFile(file), "# Shopping\n\nVersion one #groceries\n");
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(*controller()).mainEditor()->toPlainText().contains(QStringLiteral("Version one")));
    // The typed text had no tag and version one has #groceries, so this checks that the note's
    // tags follow the restored text.
    EXPECT_TRUE(note->tags().contains(QStringLiteral("groceries")));

    // The file now differs from HEAD, yet no second auto-save is made: the series is still open
    // and the text on disk came from a commit. The count stays at 1.
    AppTestSupport::hostOf<EditorViewController>(*controller()).checkoutRevision(two);
    drain();
    EXPECT_EQ(subjects().count(QStringLiteral("Auto save on history checkout")), 1);
    EXPECT_EQ(readFile(file), "# Shopping\n\nVersion two\n");

    // An edit ends the series.
    GitWork::prevCommit.reset();
    writeFile(rootPath(), QStringLiteral("Shopping.md"), "# Shopping\n\nEdited\n");
    AppTestSupport::hostOf<EditorViewController>(*controller()).checkoutRevision(one);
    drain();
    EXPECT_EQ(subjects().count(QStringLiteral("Auto save on history checkout")), 2);
    EXPECT_EQ(readFile(file), "# Shopping\n\nVersion one #groceries\n");
}

TEST_F(EditorGit, aFailedAutoSaveLeavesTheFileAlone) {
    versionRoot();
    const auto note = SelectionLibrary::note("/Ideas/Garden.md");
    ASSERT_TRUE(note);
    // A text of its own, so that there is something to commit whatever ran before.
    writeFile(rootPath(), QStringLiteral("Ideas/Garden.md"),
              "# Garden\n\nCommitted " + QUuid::createUuid().toByteArray() + "\n");
    root()->commit(QStringLiteral("garden"));
    const auto old = head();
    const QString file = rootPath() + QStringLiteral("/Ideas/Garden.md");
    // This text exists nowhere but on disk, so a restore that went on after the failed commit
    // would lose it.
    writeFile(rootPath(), QStringLiteral("Ideas/Garden.md"), "# Garden\n\nNot saved anywhere yet\n");
    AppTestSupport::hostOf<MainWindowWidgets>(*controller()).mainEditor()->fill(note, false, true);
    const QString lock = root()->getRepositoryUrl().toLocalFile() + QStringLiteral("/index.lock");
    writeFile(QString(), lock, "");

    AppTestSupport::hostOf<EditorViewController>(*controller()).checkoutRevision(old);
    drain();
    QFile::remove(lock);
    EXPECT_EQ(readFile(file), "# Garden\n\nNot saved anywhere yet\n");
    QMessageBox *error = shownAlert();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("Git error"));
    // The next restore tries the auto-save again.
    EXPECT_EQ(GitWork::prevCommit, nullptr);
}

TEST_F(EditorGit, theSnapshotIsQueuedOncePerDueMinute) {
    versionRoot();
    UserDefaultsManagement::setSnapshotsInterval(1);
    UserDefaultsManagement::setSnapshotsIntervalMinutes(5);
    writeFile(rootPath(), QStringLiteral("Work/Budget.md"), "# Budget\n\nThirteen lines.\n");
    // A baseline, since earlier tests may have added commits to the shared history.
    const qsizetype before = subjects().size();
    QDateTime now(QDate(2025, 3, 3), QTime(0, 5));
    GitBackupSchedule::setClock([&now] { return now; });
    // The clock reads now by reference, so each step moves the time the controller sees. Twelve
    // checks 5 seconds apart run from 00:05:00 to 00:05:55, all within one minute.
    for (int check = 0; check < 12; ++check, now = now.addSecs(5))
        AppTestSupport::hostOf<EditorViewController>(*controller()).makeFullSnapshot();
    drain();
    EXPECT_EQ(subjects().size(), before); // never in hour 0

    now = QDateTime(QDate(2025, 3, 3), QTime(2, 5));
    // The same minute two hours later: checks from 02:05:00 to 02:05:55 must add one commit in
    // total.
    for (int check = 0; check < 12; ++check, now = now.addSecs(5))
        AppTestSupport::hostOf<EditorViewController>(*controller()).makeFullSnapshot();
    drain();
    EXPECT_EQ(subjects().size(), before + 1);
    EXPECT_EQ(git({QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
    EXPECT_EQ(runGit(s_remote, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}),
              QStringLiteral("Usual commit"));
}

TEST_F(EditorGit, thePullCheckSkipsARunningOperationAndReplacesAStuckQueue) {
    versionRoot();
    const QDateTime now(QDate(2025, 3, 3), QTime(14, 7));
    GitBackupSchedule::setClock([now] { return now; });
    StandardOutputCapture output;

    // An operation begun 60 seconds ago counts as still running, so the check adds nothing to the
    // queue. At 200 seconds, below, it counts as stuck.
    GitWork::setGitQueueOperationDate(now.addSecs(-60));
    const auto queue = GitWork::gitQueue();
    AppTestSupport::hostOf<EditorViewController>(*controller()).pull();
    EXPECT_TRUE(output.text().contains(QStringLiteral("Git pull skipped")));
    EXPECT_EQ(queue->operationCount(), 0);

    // The busy flag protects the queue even when the operation's date is old enough for a restart;
    // once it is cleared, the same date leads to a new queue.
    GitWork::gitQueueBusy = true;
    GitWork::setGitQueueOperationDate(now.addSecs(-200));
    AppTestSupport::hostOf<EditorViewController>(*controller()).pull();
    EXPECT_EQ(GitWork::gitQueue(), queue);
    GitWork::gitQueueBusy = false;

    AppTestSupport::hostOf<EditorViewController>(*controller()).pull();
    EXPECT_TRUE(output.text().contains(QStringLiteral("Git queue restart")));
    EXPECT_NE(GitWork::gitQueue(), queue);
    drain();
    EXPECT_EQ(root()->gitStatus, QStringLiteral("Successfull auto pull – 2025-03-03 14:07"));
    EXPECT_EQ(GitWork::gitQueueOperationDate(), std::nullopt);
}

}

namespace {

// A pull hung on a stopped server: the next pull check gives up on its queue, the new queue skips
// the folder the abandoned pull still holds and pulls the others, and once the server resumes the
// abandoned pull ends at its next callback without merging.
TEST_F(EditorGit, aQueueRestartLeavesTheHungFolderToItsAbandonedPull) {
    // Gives the replacement queue a second folder with a working remote, so there is a pull that
    // can succeed.
    versionRoot();
    SshServer server;
    const QString key = server.startWithKey(QStringLiteral("hung_ed25519"), QString());
    ASSERT_FALSE(key.isEmpty());
    const QString bare = TestEnvironment::makeTempDir(QStringLiteral("hungOrigin"));
    runGit(bare, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("Hung"));
    writeFile(dir, QStringLiteral("mine.md"), "mine\n");
    const auto hung = std::make_shared<Project>(QUrl::fromLocalFile(dir), std::nullopt, false, nullptr);
    ASSERT_EQ(hung->gitDo(RepositoryAction::initCommit), std::nullopt);
    hung->setGitOrigin(server.url(bare));
    hung->setGitPrivateKey(readFile(key));
    hung->push();
    // The branch name is read back, because git's default for a new repository depends on its
    // configuration.
    const QString branch = runGit(dir, {QStringLiteral("--git-dir"), hung->getRepositoryUrl().toLocalFile(),
                                        QStringLiteral("branch"), QStringLiteral("--show-current")});
    const QString other = TestEnvironment::makeTempDir(QStringLiteral("other"));
    runGit(other, {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("-b"), branch, bare, QStringLiteral(".")});
    // Puts the remote one commit ahead. A pull that completed would bring theirs.md into the hung
    // folder, so its absence at the end proves that nothing was merged.
    writeFile(other, QStringLiteral("theirs.md"), "theirs\n");
    runGit(other, {QStringLiteral("add"), QStringLiteral("-A")});
    runGit(other, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("Theirs")});
    runGit(other, {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), branch});
    Storage::shared().insertProject(hung);
    // Takes the project out of the shared storage on every way out, including a failed ASSERT, so
    // that later pulls do not visit it.
    const auto leave = qScopeGuard([&] { Storage::shared().removeBy(hung); });

    QDateTime now(QDate(2025, 3, 3), QTime(14, 7));
    GitBackupSchedule::setClock([&now] { return now; });
    // SIGSTOP freezes the server without closing its connections, so the client waits for a reply
    // instead of getting an error.
    ASSERT_EQ(::kill(static_cast<pid_t>(server.processId()), SIGSTOP), 0);
    // Kept from before the restart, because gitQueue() will return the replacement and the old
    // queue must still be counted and waited on.
    const auto abandoned = GitWork::gitQueue();
    AppTestSupport::hostOf<EditorViewController>(*controller()).pull();
    ASSERT_TRUE(AppTestSupport::waitUntil([] { return GitWork::gitQueueOperationDate().has_value(); }));
    // It hangs on the stopped server.
    AppTestSupport::idleFor(200);
    ASSERT_EQ(abandoned->operationCount(), 1);

    StandardOutputCapture output;
    // 14:07:00 plus 200 seconds is 14:10:20, which is why the status below is stamped 14:10.
    now = now.addSecs(200);
    AppTestSupport::hostOf<EditorViewController>(*controller()).pull();
    drain();
    EXPECT_TRUE(output.text().contains(QStringLiteral("Git queue restart")));
    EXPECT_TRUE(output.text().contains(QStringLiteral("Git work skipped, an earlier operation still holds")))
        << output.text().toStdString();
    EXPECT_EQ(root()->gitStatus, QStringLiteral("Successfull auto pull – 2025-03-03 14:10"));
    // The restart leaves the old operation in place, still blocked on the server.
    EXPECT_EQ(abandoned->operationCount(), 1);

    // The server has to resume before the wait on the old queue, whose operation is stuck until it
    // gets an answer.
    ASSERT_EQ(::kill(static_cast<pid_t>(server.processId()), SIGCONT), 0);
    abandoned->waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(AppTestSupport::queuedWorkRan());
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/theirs.md")));
    EXPECT_TRUE(hung->gitStatus.value_or(QString()).endsWith(QStringLiteral("The git work was abandoned")))
        << hung->gitStatus.value_or(QString()).toStdString();
}

}
