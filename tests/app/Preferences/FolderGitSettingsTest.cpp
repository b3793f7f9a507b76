/*
 * Drives the git part of the project settings sheet with simulated keys and clicks, and checks its
 * widgets, the folder's settings, the secret store and the repositories on disk. The clone and
 * remove buttons put work on the shared git queue, whose log lines and results come back to the
 * main thread and change the log, the titles and the indicator. So a test loads a folder, types or
 * clicks, drains the queue and then checks the outcome. The queue, its busy markers and the secret
 * store are shared by the whole process, so work must not outlive its test.
 */
#include "app/GitWork.h"
#include "app/Preferences/ProjectSettingsViewController.h"
#include "core/Business/Project.h"
#include "core/Git/GitProgress.h"
#include "core/Git/ProgressDelegate.h"
#include "core/OperationQueue.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/GitFolderFixture.h"
#include "tests/support/SshServer.h"
#include "tests/support/ModalAnswerers.h"

#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <csignal>
#include <sys/stat.h>

using AppTestSupport::nextTurnsRan;
using AppTestSupport::waitUntil;
using namespace GitFixture;

namespace {

// What the key status shows while the folder has a key; without one it is empty.
const QString kCheckMark = QString(QChar(0x2705));

// Counts what reaches the store, so a passphrase written per keystroke shows.
class CountingSecretStore : public MemorySecretStore {
public:
    // Counts the call before passing it on, so an attempt that the base class turns down counts as
    // well.
    qint32 add(const Attributes &attributes, const QByteArray &data) override {
        ++writes;
        return MemorySecretStore::add(attributes, data);
    }
    qint32 updateData(const Attributes &query, const QByteArray &data) override {
        ++writes;
        return MemorySecretStore::updateData(query, data);
    }
    qint32 remove(const Attributes &query) override {
        ++writes;
        return MemorySecretStore::remove(query);
    }
    // Atomic, so that a write from another thread would not race with the test reading the count.
    std::atomic<int> writes = 0;
};

// The git settings of a folder's settings sheet, over a window of its own, on the real git queue.
class FolderGitSettings : public GitFolderTest {
protected:
    // The counting store is shared after the base SetUp, so nothing done there can replace it, and
    // before the sheet exists, so the sheet never meets another one. The sheet must be the active
    // window because the tests move the keyboard focus between its fields, and leaving a field is
    // one way to end its editing.
    void SetUp() override {
        GitFolderTest::SetUp();
        counting = std::make_shared<CountingSecretStore>();
        SecretStore::setShared(counting);
        window.resize(700, 500);
        window.show();
        sheet = std::make_unique<ProjectSettingsViewController>(&window);
        sheet->present();
        sheet->sheet()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet->sheet()));
    }
    // Drains first, while the sheet that receives the progress lines still exists. The sheet goes
    // next, before the base fixture clears up what it was using.
    void TearDown() override {
        drainGitQueue();
        sheet.reset();
        GitFolderTest::TearDown();
    }

    // Hands the folder back, so a test can create and load it in one expression.
    std::shared_ptr<Project> load(const std::shared_ptr<Project> &folder) {
        sheet->load(folder);
        return folder;
    }
    // The git queue has run dry and what it sent to the main thread has arrived.
    static void drainGitQueue() {
        // This wait blocks the main thread, so whatever the operations posted to it is handled
        // only by the event loop turns run afterwards.
        GitWork::gitQueue()->waitUntilAllOperationsAreFinished();
        EXPECT_TRUE(nextTurnsRan());
    }
    // Replaces the whole text as a user would: with everything selected, the first key overwrites
    // the old origin. Each character is a key press of its own, so the sheet sees every prefix. An
    // empty text has no key to send, so Backspace deletes the selection instead. The editing isn't
    // ended here; the focus stays in the field.
    void typeOrigin(const QString &text) {
        sheet->origin->setFocus();
        sheet->origin->selectAll();
        if (text.isEmpty())
            QTest::keyClick(sheet->origin, Qt::Key_Backspace);
        else
            QTest::keyClicks(sheet->origin, text);
    }
    // The files of the remote's only branch.
    static QString remoteFiles(const QString &bare) {
        // The output goes to ls-tree as one argument, so this works only while the remote has a
        // single ref. A remote nobody has pushed to has none, and the result is then empty.
        const QString branch = runGit(bare, {QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)")});
        return branch.isEmpty() ? QString()
                                : runGit(bare, {QStringLiteral("ls-tree"), QStringLiteral("-r"), QStringLiteral("--name-only"), branch});
    }
    QString actionTitle() const { return sheet->cloneButton->text(); }
    bool removable() const { return sheet->removeButton->isEnabled(); }
    QString logLine() const { return sheet->logTextField->text(); }

    QWidget window;
    std::shared_ptr<CountingSecretStore> counting;
    std::unique_ptr<ProjectSettingsViewController> sheet;
};

TEST_F(FolderGitSettings, LoadingShowsTheFolderAndItsLogReceivesLaterGitWork) {
    const auto folder = folderWith({QStringLiteral("a.md")});
    folder->settings.gitOrigin = QStringLiteral("git@example.org:notes.git");
    folder->settings.gitPrivateKey = QByteArray("key bytes");
    ASSERT_TRUE(folder->setSSHKeyPassphrase(QStringLiteral("open sesame")));
    folder->gitStatus = QStringLiteral("git commit done");
    // The sheet fills its fields while loading, so the origin, key, passphrase and status are all
    // set before this.
    load(folder);

    EXPECT_EQ(sheet->gitProject, folder);
    EXPECT_EQ(sheet->origin->text(), QStringLiteral("git@example.org:notes.git"));
    EXPECT_EQ(sheet->passphrase->text(), QStringLiteral("open sesame"));
    EXPECT_EQ(sheet->passphrase->echoMode(), QLineEdit::Password);
    EXPECT_EQ(sheet->keyStatus->text(), kCheckMark);
    EXPECT_EQ(logLine(), QStringLiteral("git commit done"));
    EXPECT_EQ(actionTitle(), QStringLiteral("Clone/push"));
    EXPECT_FALSE(removable());
    EXPECT_FALSE(sheet->progressIndicator->isVisible());
    EXPECT_EQ(ProgressDelegate::gitProgress(), sheet->progress);

    // Work scheduled elsewhere reports to the application-wide reporter, so its lines show here.
    const auto other = folderWith({QStringLiteral("b.md")});
    // The lambda holds the folder by value, which keeps it alive until the operation has run. The
    // reporter is asked for inside the operation, so it is the one in place when the work starts.
    GitWork::gitQueue()->addOperation(
        [other] { other->gitDo(RepositoryAction::initCommit, ProgressDelegate::gitProgress().get()); });
    drainGitQueue();
    // The log holds one line at a time: the last one reported has replaced the status shown on
    // loading.
    EXPECT_EQ(logLine(), QStringLiteral("git history caching done 🤟"));

    // Another folder without a key, passphrase or status shows empty fields.
    load(folderWith({}));
    EXPECT_EQ(sheet->origin->text(), QString());
    EXPECT_EQ(sheet->passphrase->text(), QString());
    EXPECT_EQ(sheet->keyStatus->text(), QString());
    EXPECT_EQ(actionTitle(), QStringLiteral("Init/commit"));
}

// The title depends on two facts. Without a repository it is Init/commit, or Clone/push once there
// is an origin; with a repository it is Add/commit, or Pull/push once there is an origin. The test
// goes through all four.
TEST_F(FolderGitSettings, TheActionTitleFollowsTheRepositoryAndTheOriginAsItIsTyped) {
    const auto folder = load(folderWith({QStringLiteral("a.md")}));
    EXPECT_EQ(actionTitle(), QStringLiteral("Init/commit"));

    QStringList titles;
    // Qt calls slots in the order they were connected, so this one, added after the sheet was
    // built, reads the title once the sheet has dealt with the key. Typing "h:n" gives three
    // titles, and "h" alone already counts as an origin.
    QObject::connect(sheet->origin, &QLineEdit::textEdited, [&] { titles.append(actionTitle()); });
    typeOrigin(QStringLiteral("h:n"));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Clone/push"), QStringLiteral("Clone/push"), QStringLiteral("Clone/push")}));
    EXPECT_EQ(folder->settings.gitOrigin, QStringLiteral("h:n"));
    EXPECT_EQ(folder->getSettings()->gitOrigin, QStringLiteral("h:n"));

    // An emptied field is no origin, not an empty one, in memory and in the file.
    typeOrigin(QString());
    EXPECT_EQ(actionTitle(), QStringLiteral("Init/commit"));
    EXPECT_EQ(folder->settings.gitOrigin, std::nullopt);
    EXPECT_EQ(folder->getSettings()->gitOrigin, std::nullopt);

    // Runs on the folder directly and not through the sheet, so the folder is loaded again for the
    // title and the remove button to take in the new repository.
    ASSERT_EQ(folder->gitDo(RepositoryAction::initCommit), std::nullopt);
    load(folder);
    EXPECT_EQ(actionTitle(), QStringLiteral("Add/commit"));
    EXPECT_TRUE(removable());
    typeOrigin(bareRemote());
    EXPECT_EQ(actionTitle(), QStringLiteral("Pull/push"));
    QTest::keyClick(sheet->origin, Qt::Key_Return);
    EXPECT_EQ(folder->getSettings()->gitOrigin, sheet->origin->text());
}

TEST_F(FolderGitSettings, HttpsOriginsAreRefusedAtTheButtonInAnyLetterCase) {
    for (const char *origin : {"https://example.org/notes.git", "HTTPS://example.org/notes.git", "HttpS://x"}) {
        const auto folder = load(folderWith({QStringLiteral("a.md")}));
        typeOrigin(QString::fromLatin1(origin));
        // Must exist before the click: the alert is modal, and the click returns only after it has
        // been answered. Each recorded text is the alert's title, a line break and its message.
        AlertAnswerer alerts;
        QTest::mouseClick(sheet->cloneButton, Qt::LeftButton);
        ASSERT_EQ(alerts.texts, (QStringList{QStringLiteral("Wrong configuration\nPlease use ssh keys, https auth is not supported")}))
            << origin;
        EXPECT_EQ(alerts.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        // Lets any work that was queued by mistake finish, so the missing repository below means
        // that none was started.
        drainGitQueue();
        EXPECT_FALSE(folder->hasRepository()) << origin;
        EXPECT_FALSE(sheet->isIndicatorSpinning());
        EXPECT_EQ(folder->settings.gitOrigin, QString::fromLatin1(origin));
    }
}

// What gitDo answers is the alert's text; the indicator and the busy markers end all the same.
TEST_F(FolderGitSettings, ABadOriginIsStoredAsTypedAndTheActionFailsWithGitsText) {
    const QString bare = bareRemote();
    for (const QString &origin : {u' ' + bare + u' ', QStringLiteral("ftp://[::1/https://x"), bare + QStringLiteral("/https://x")}) {
        const auto folder = load(folderWith({QStringLiteral("a.md")}));
        typeOrigin(origin);
        QTest::keyClick(sheet->origin, Qt::Key_Tab);
        EXPECT_EQ(folder->getSettings()->gitOrigin, origin);

        AlertAnswerer alerts;
        QTest::mouseClick(sheet->cloneButton, Qt::LeftButton);
        // The indicator already spins when the click returns, while the alert comes later from the
        // queued work and has to be waited for.
        EXPECT_TRUE(sheet->isIndicatorSpinning());
        ASSERT_TRUE(waitUntil([&] { return !alerts.texts.isEmpty(); })) << origin.toStdString();
        drainGitQueue();
        const QStringList alert = alerts.texts.constFirst().split(u'\n');
        EXPECT_EQ(alert.constFirst(), QStringLiteral("git error"));
        // Git's wording is left open; it just has to be there. value(1) gives an empty string if
        // the alert has no second line, so the check fails without reading past the list.
        EXPECT_FALSE(alert.value(1).isEmpty());
        EXPECT_EQ(alerts.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        EXPECT_FALSE(sheet->isIndicatorSpinning());
        EXPECT_FALSE(sheet->progressIndicator->isVisible());
        EXPECT_FALSE(GitWork::gitQueueBusy);
        EXPECT_EQ(GitWork::gitQueueOperationDate(), std::nullopt);
    }
}

TEST_F(FolderGitSettings, AnActionCreatesTheRepositoryAndThenTheRemoveButtonDeletesIt) {
    const QString bare = bareRemote();
    const auto folder = load(folderWith({QStringLiteral("a.md")}));
    EXPECT_FALSE(removable());
    typeOrigin(bare);
    QTest::mouseClick(sheet->cloneButton, Qt::LeftButton);
    drainGitQueue();
    // The remote started without files, so a.md there shows that one click created the repository,
    // committed and pushed.
    EXPECT_EQ(remoteFiles(bare), QStringLiteral("a.md"));
    EXPECT_EQ(actionTitle(), QStringLiteral("Pull/push"));
    EXPECT_TRUE(removable());
    EXPECT_FALSE(sheet->isIndicatorSpinning());
    EXPECT_TRUE(logLine().endsWith(QStringLiteral("successful push 👌"))) << logLine().toStdString();

    const QString gitDir = folder->getRepositoryUrl().toLocalFile();
    // Creates the history cache on purpose, so the removal has a file to delete besides the
    // repository.
    folder->cacheHistory();
    ASSERT_TRUE(QFileInfo::exists(folder->getCommitsDiffsCache()->toLocalFile()));
    QTest::mouseClick(sheet->removeButton, Qt::LeftButton);
    drainGitQueue();
    EXPECT_FALSE(QFileInfo::exists(gitDir));
    EXPECT_FALSE(QFileInfo::exists(folder->getCommitsDiffsCache()->toLocalFile()));
    EXPECT_EQ(logLine(), QStringLiteral("git repository has been deleted"));
    EXPECT_FALSE(removable());
    // The origin outlives the removal, so the title goes back to Clone/push and not to
    // Init/commit.
    EXPECT_EQ(actionTitle(), QStringLiteral("Clone/push"));
}

// Over SSH with the key and passphrase chosen here. Then a server held still keeps a pull
// running, so the busy markers and a removal asked for meanwhile can be seen.
TEST_F(FolderGitSettings, ACloneOverSshAndARemovalThatWaitsForTheRunningPull) {
    SshServer server;
    const QString key = server.startWithKey(QStringLiteral("folder_ed25519"), QStringLiteral("correct horse"));
    ASSERT_FALSE(key.isEmpty());
    const QString bare = bareRemote({QStringLiteral("welcome.md")});
    const auto folder = load(folderWith({}));

    {
        FilePanelAnswerer panels({key});
        QTest::mouseClick(sheet->privateKeyButton, Qt::LeftButton);
        EXPECT_EQ(panels.panels, 1);
    }
    EXPECT_EQ(sheet->keyStatus->text(), kCheckMark);
    sheet->passphrase->setFocus();
    QTest::keyClicks(sheet->passphrase, QStringLiteral("correct horse"));
    // Return ends the editing, which is what stores the passphrase; the clone needs it to unlock
    // the key.
    QTest::keyClick(sheet->passphrase, Qt::Key_Return);
    typeOrigin(server.url(bare));
    QTest::mouseClick(sheet->cloneButton, Qt::LeftButton);
    drainGitQueue();
    EXPECT_EQ(readFile(pathOf(*folder) + QStringLiteral("/welcome.md")), "welcome.md\n");
    EXPECT_EQ(actionTitle(), QStringLiteral("Pull/push"));
    ASSERT_TRUE(removable());

    // A stopped process neither answers nor closes its connections, so the pull hangs without
    // failing for as long as the checks below need.
    ASSERT_EQ(::kill(static_cast<pid_t>(server.processId()), SIGSTOP), 0);
    const QDateTime clicked = QDateTime::currentDateTime();
    QTest::mouseClick(sheet->cloneButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return GitWork::gitQueueBusy.load(); }));
    // Allows the date to be up to a second before the click. A missing date becomes an invalid
    // QDateTime, which Qt orders before any valid one, so the check then fails.
    EXPECT_GE(GitWork::gitQueueOperationDate().value_or(QDateTime()), clicked.addSecs(-1));
    EXPECT_TRUE(sheet->isIndicatorSpinning());
    // A refresh meanwhile (an origin typed) leaves it spinning.
    sheet->updateButtons();
    EXPECT_TRUE(sheet->isIndicatorSpinning());

    const QString gitDir = folder->getRepositoryUrl().toLocalFile();
    QTest::mouseClick(sheet->removeButton, Qt::LeftButton);
    // Two operations: the pull that hangs and the removal waiting behind it. The repository must
    // still exist at this point, as deleting it would pull the files from under the running git.
    EXPECT_TRUE(waitUntil([] { return GitWork::gitQueue()->operationCount() == 2; }))
        << GitWork::gitQueue()->operationCount();
    EXPECT_TRUE(QFileInfo::exists(gitDir));
    EXPECT_TRUE(sheet->isIndicatorSpinning());
    // Has to come before the drain, which would otherwise wait for a pull that cannot end.
    ASSERT_EQ(::kill(static_cast<pid_t>(server.processId()), SIGCONT), 0);
    drainGitQueue();

    EXPECT_FALSE(QFileInfo::exists(gitDir));
    // The deletion is the last line logged, so the pull finished first and the removal followed
    // it.
    EXPECT_EQ(logLine(), QStringLiteral("git repository has been deleted"));
    EXPECT_FALSE(GitWork::gitQueueBusy);
    EXPECT_EQ(GitWork::gitQueueOperationDate(), std::nullopt);
    EXPECT_FALSE(sheet->isIndicatorSpinning());
    EXPECT_EQ(actionTitle(), QStringLiteral("Clone/push"));
}

TEST_F(FolderGitSettings, KeysAreChosenOneAtATimeAndResetWithoutThePassphrase) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("keys"));
    writeFile(dir, QStringLiteral("id_first"), "first key\n");
    writeFile(dir, QStringLiteral("id_second"), "second key\n");
    // One byte over the limit, the smallest size that must be refused.
    writeFile(dir, QStringLiteral("huge"), QByteArray(SettingsViewController::privateKeyLimit + 1, 'k'));
    const QString fifo = dir + QStringLiteral("/pipe");
    // A named pipe nobody writes to: it can be picked like a file but has no bytes to give.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const auto folder = load(folderWith({}));
    // Clicks the key button with a panel that answers with these files, and returns the texts of
    // the alerts that followed. An empty list stands for a cancelled panel.
    const auto choose = [&](const QStringList &files) {
        FilePanelAnswerer panels(files);
        AlertAnswerer alerts;
        // The panel and any alert after it are modal: both were answered when the click is back.
        QTest::mouseClick(sheet->privateKeyButton, Qt::LeftButton);
        EXPECT_EQ(panels.panels, 1);
        return alerts.texts;
    };

    EXPECT_EQ(choose({dir + QStringLiteral("/id_first")}), QStringList());
    EXPECT_EQ(sheet->keyStatus->text(), kCheckMark);
    EXPECT_EQ(folder->settings.gitPrivateKey, QByteArray("first key\n"));
    EXPECT_EQ(folder->getSettings()->gitPrivateKey, QByteArray("first key\n"));

    // Two files, or a file too large to be a key: the alert, and the key stays as it was.
    const QStringList refusals[] = {{dir + QStringLiteral("/id_first"), dir + QStringLiteral("/id_second")},
                                    {dir + QStringLiteral("/huge")}};
    for (const QStringList &files : refusals) {
        // The text starts with a line break because this alert has an empty title.
        EXPECT_EQ(choose(files), QStringList{QStringLiteral("\nPlease select private key")}) << files.join(u' ').toStdString();
        EXPECT_EQ(folder->settings.gitPrivateKey, QByteArray("first key\n"));
        EXPECT_EQ(sheet->keyStatus->text(), kCheckMark);
    }
    // A cancelled panel changes nothing.
    EXPECT_EQ(choose({}), QStringList());
    EXPECT_EQ(folder->settings.gitPrivateKey, QByteArray("first key\n"));

    // One file that gives no bytes: the folder is left without a key.
    EXPECT_EQ(choose({fifo}), QStringList());
    EXPECT_EQ(folder->settings.gitPrivateKey, std::nullopt);
    EXPECT_EQ(sheet->keyStatus->text(), QString());

    EXPECT_EQ(choose({dir + QStringLiteral("/id_second")}), QStringList());
    ASSERT_TRUE(folder->setSSHKeyPassphrase(QStringLiteral("kept")));
    // Puts the key in a file on disk, so the reset has to delete that file as well as the setting.
    const auto keyFile = folder->installSSHKey();
    ASSERT_TRUE(keyFile && QFileInfo::exists(keyFile->toLocalFile()));
    QTest::mouseClick(sheet->resetKeyButton, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(keyFile->toLocalFile()));
    EXPECT_EQ(folder->settings.gitPrivateKey, std::nullopt);
    EXPECT_EQ(folder->getSettings()->gitPrivateKey, std::nullopt);
    EXPECT_EQ(sheet->keyStatus->text(), QString());
    EXPECT_EQ(folder->getSSHKeyPassphrase(), QStringLiteral("kept"));
}

// Each prefix of a passphrase written to the store would leave a wrong one there on a crash.
TEST_F(FolderGitSettings, APassphraseReachesTheStoreOnceWhenItsEditingEnds) {
    const auto folder = load(folderWith({}));
    sheet->passphrase->setFocus();
    // Loading may already have touched the store, so the writes are counted from here.
    const int before = counting->writes;
    QTest::keyClicks(sheet->passphrase, QStringLiteral("tr0ub4dor"));
    EXPECT_EQ(counting->writes, before);
    EXPECT_EQ(folder->getSSHKeyPassphrase(), QString());

    sheet->origin->setFocus(); // leaving the field ends the editing
    EXPECT_EQ(counting->writes, before + 1);
    EXPECT_EQ(folder->getSSHKeyPassphrase(), QStringLiteral("tr0ub4dor"));

    // Finishing again without a change writes nothing; emptying the field removes the item.
    sheet->passphrase->setFocus();
    QTest::keyClick(sheet->passphrase, Qt::Key_Return);
    EXPECT_EQ(counting->writes, before + 1);
    // Emptying the field isn't a write in itself. The one extra write is the removal that follows
    // when Return ends the editing, and it leaves the store with no items.
    sheet->passphrase->selectAll();
    QTest::keyClick(sheet->passphrase, Qt::Key_Backspace);
    QTest::keyClick(sheet->passphrase, Qt::Key_Return);
    EXPECT_EQ(counting->writes, before + 2);
    EXPECT_EQ(counting->count(), 0);

    // Closing the sheet with a passphrase still being typed keeps it.
    QTest::keyClicks(sheet->passphrase, QStringLiteral("last"));
    // No Return and no change of focus came before this, so closing must itself end the editing,
    // or "last" would be lost.
    sheet->close();
    EXPECT_EQ(folder->getSSHKeyPassphrase(), QStringLiteral("last"));
}

}
