#include "app/Preferences/PreferencesGitViewController.h"
#include "core/Business/SandboxBookmark.h"
#include "platform/MemorySecretStore.h"
#include "platform/StandardFolders.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/support/FileManagerStandIn.h"
#include "tests/support/ModalAnswerers.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

using namespace PrefsTestSupport;

namespace {

// The Git pane over the main window, whose controller owns the timers the pane restarts.
class PreferencesGit : public ::testing::Test {
protected:
    // The order matters: the secret store and the bus address have to be in place before the main
    // window starts, and the library has to be written before the window opens it.
    static void SetUpTestSuite() {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        // One bus for the whole run, kept when the suite is repeated: the process keeps the
        // session bus it connected to first.
        if (!s_bus) {
            s_bus = new PrivateBus;
            qAddPostRoutine([] {
                delete s_fileManager;
                s_fileManager = nullptr;
                delete s_bus;
                s_bus = nullptr;
            });
            ASSERT_FALSE(s_bus->address().isEmpty()) << "dbus-daemon did not start";
            ::setenv("DBUS_SESSION_BUS_ADDRESS", s_bus->address().toUtf8().constData(), 1);
            // Created just once along with the bus, so its list of shown folders keeps growing
            // from test to test.
            s_fileManager = new FileManagerStandIn(s_bus->address());
        }
        SelectionLibrary::write();
        // Ownership passes from the unique_ptr to the raw static pointer, and TearDownTestSuite()
        // deletes it.
        s_main = SelectionLibrary::start().release();
    }
    static void TearDownTestSuite() {
        delete s_main;
        s_main = nullptr;
        SecretStore::setShared(nullptr);
    }
    void SetUp() override {
        // Scheduled backup is needed for the timers to start at all; the intervals are the values
        // the first test expects to see in the fields. They are set before the window opens, so
        // that the pane shows them.
        UserDefaultsManagement::setBackupManually(false);
        UserDefaultsManagement::setPullInterval(10);
        UserDefaultsManagement::setSnapshotsInterval(1);
        UserDefaultsManagement::setSnapshotsIntervalMinutes(5);
        prefs = openSettings(PrefsViewController::gitTab);
        pane = paneOf<PreferencesGitViewController>(*prefs, PrefsViewController::gitTab);
    }
    void TearDown() override {
        // The controller outlives the test, and a timer left running could fire during the next
        // one.
        controller()->stopPull();
        controller()->snapshotsTimer.stop();
    }

    static EditorViewController *controller() { return &AppTestSupport::hostOf<EditorViewController>(AppTestSupport::mainViewController()); }
    // Typed over the field's text, then Return: the field's action.
    static void enter(QLineEdit *field, const QString &text) {
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    static inline MainWindowController *s_main = nullptr;
    static inline PrivateBus *s_bus = nullptr;
    static inline FileManagerStandIn *s_fileManager = nullptr;
    std::unique_ptr<PrefsWindowController> prefs;
    PreferencesGitViewController *pane = nullptr;
};

TEST_F(PreferencesGit, theFieldsShowTheSettingsAndTheScreenshotIsTaken) {
    EXPECT_EQ(pane->snapshotsTextField->text(), QStringLiteral("1"));
    EXPECT_EQ(pane->minutes->text(), QStringLiteral("5"));
    EXPECT_EQ(pane->pullInterval->text(), QStringLiteral("10"));
    EXPECT_TRUE(pane->backupBySchedule->isChecked());
    EXPECT_FALSE(pane->backupManually->isChecked());
    EXPECT_EQ(pane->repositoriesPath->text(), UserDefaultsManagement::gitStorage()->toLocalFile());
    EXPECT_NE(pane->view()->findChild<QLineEdit *>(QStringLiteral("gitOriginMain")), nullptr);
    EXPECT_EQ(pane->gitProject, Storage::shared().getDefault());
    EXPECT_EQ(prefs->window()->windowTitle(), QStringLiteral("Git"));

    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(prefs->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/settings-git.png")));
}

// Each row is typed into its field with Return, then checked for the text shown, the value stored
// and a running timer. Text that does not read as a number is left in the field and stores
// nothing, yet the timer still restarts.
TEST_F(PreferencesGit, numberFieldsStoreWhatReadsAsANumberAndRestartTheTimersAnyway) {
    struct Case {
        // A pointer to member lets a row name its field without a pane at hand, and lets the loop
        // compare it to choose the timer.
        QPointer<QLineEdit> PreferencesGitViewController::*field;
        const char *key;
        QString typed;
        QString shown;
        std::optional<int> stored; // none: the setting keeps its value
    };
    using P = PreferencesGitViewController;
    // The snapshot interval has a floor of 1, so 0 and blank text both become 1. The pull interval
    // has a floor of 10, so 4 and -1 become 10. Minutes have no floor, and -3 is stored as it is.
    // A number within range keeps its typed form, so +4 is shown as +4 but stored as 4. A leading
    // space before a digit, trailing text, an exponent or too many digits means no number.
    const QList<Case> cases = {
        {&P::snapshotsTextField, "snapshotsInterval", QStringLiteral("0"), QStringLiteral("1"), 1},
        {&P::snapshotsTextField, "snapshotsInterval", QString(), QStringLiteral("1"), 1},
        {&P::snapshotsTextField, "snapshotsInterval", QStringLiteral(" \t "), QStringLiteral("1"), 1},
        {&P::snapshotsTextField, "snapshotsInterval", QStringLiteral("3"), QStringLiteral("3"), 3},
        {&P::snapshotsTextField, "snapshotsInterval", QStringLiteral("+4"), QStringLiteral("+4"), 4},
        {&P::snapshotsTextField, "snapshotsInterval", QStringLiteral("x3"), QStringLiteral("x3"), std::nullopt},
        {&P::snapshotsTextField, "snapshotsInterval", QStringLiteral(" 3"), QStringLiteral(" 3"), std::nullopt},
        {&P::snapshotsTextField, "snapshotsInterval", QStringLiteral("99999999999999999999"),
         QStringLiteral("99999999999999999999"), std::nullopt},
        {&P::minutes, "snapshotsIntervalMinutes", QStringLiteral("75"), QStringLiteral("75"), 75},
        {&P::minutes, "snapshotsIntervalMinutes", QStringLiteral("-3"), QStringLiteral("-3"), -3},
        {&P::minutes, "snapshotsIntervalMinutes", QStringLiteral("0"), QStringLiteral("0"), 0},
        {&P::minutes, "snapshotsIntervalMinutes", QStringLiteral("5 min"), QStringLiteral("5 min"), std::nullopt},
        {&P::pullInterval, "pullInterval", QStringLiteral("4"), QStringLiteral("10"), 10},
        {&P::pullInterval, "pullInterval", QStringLiteral("-1"), QStringLiteral("10"), 10},
        {&P::pullInterval, "pullInterval", QStringLiteral("30"), QStringLiteral("30"), 30},
        {&P::pullInterval, "pullInterval", QStringLiteral("1e3"), QStringLiteral("1e3"), std::nullopt},
    };
    for (const Case &c : cases) {
        // No row expects 7 to be stored, so finding it afterwards means that the setting was not
        // touched. It is written straight to the store, past the field's floor.
        UserDefaultsManagement::shared().setValue(QString::fromLatin1(c.key), 7);
        // Both timers are stopped first, so an active one after Return was started by this row.
        controller()->stopPull();
        controller()->snapshotsTimer.stop();
        enter(pane->*c.field, c.typed);
        const QString what = QString::fromLatin1(c.key) + QStringLiteral(" <") + c.typed + u'>';
        EXPECT_EQ((pane->*c.field)->text(), c.shown) << what.toStdString();
        EXPECT_EQ(stored(c.key).toInt(), c.stored.value_or(7)) << what.toStdString();
        // The pull field goes with the pull timer; the two other fields share the snapshot timer.
        QTimer &timer = c.field == &P::pullInterval ? controller()->pullTimer : controller()->snapshotsTimer;
        EXPECT_TRUE(timer.isActive()) << what.toStdString();
    }
    // The pull timer runs at the interval stored last.
    EXPECT_EQ(controller()->pullTimer.interval(), 7000);
    enter(pane->pullInterval, QStringLiteral("30"));
    EXPECT_EQ(controller()->pullTimer.interval(), 30000);
    // Both snapshot settings hold 7 by now, after refused rows, and the timer still runs at 5000
    // ms: its interval does not follow those fields.
    EXPECT_EQ(controller()->snapshotsTimer.interval(), 5000);
}

TEST_F(PreferencesGit, theBackupRadiosStopBothTimersOrStartBoth) {
    QTest::mouseClick(pane->backupManually, Qt::LeftButton);
    EXPECT_TRUE(UserDefaultsManagement::backupManually());
    EXPECT_FALSE(controller()->pullTimer.isActive());
    EXPECT_FALSE(controller()->snapshotsTimer.isActive());
    // Manual: a new interval is stored, no timer starts.
    enter(pane->pullInterval, QStringLiteral("20"));
    // The number is kept for later: once the schedule is back on, the pull timer has to run at
    // 20000 ms.
    EXPECT_EQ(UserDefaultsManagement::pullInterval(), 20);
    EXPECT_FALSE(controller()->pullTimer.isActive());
    // Asking the controller directly must not get round the manual setting either, so the check
    // belongs to scheduling and not just to the pane.
    controller()->scheduleSnapshots();
    controller()->schedulePull();
    EXPECT_FALSE(controller()->snapshotsTimer.isActive());

    QTest::mouseClick(pane->backupBySchedule, Qt::LeftButton);
    EXPECT_FALSE(UserDefaultsManagement::backupManually());
    EXPECT_TRUE(pane->backupBySchedule->isChecked());
    EXPECT_TRUE(controller()->pullTimer.isActive());
    EXPECT_EQ(controller()->pullTimer.interval(), 20000);
    EXPECT_TRUE(controller()->snapshotsTimer.isActive());
    // Scheduling again replaces the running timers.
    controller()->schedulePull();
    controller()->scheduleSnapshots();
    EXPECT_TRUE(controller()->pullTimer.isActive());
    EXPECT_TRUE(controller()->snapshotsTimer.isActive());
}

TEST_F(PreferencesGit, theRepositoriesFolderIsShownInTheFileManager) {
    ASSERT_TRUE(s_fileManager->isRunning());
    const qsizetype before = s_fileManager->shown().size();
    QTest::mouseClick(pane->showFinderButton, Qt::LeftButton);
    // The request travels over the bus and arrives some time after the click has returned.
    ASSERT_TRUE(AppTestSupport::waitUntil([&] { return s_fileManager->shown().size() > before; }));
    // The file manager is given a URL, not a plain path, hence toString() here where the fields
    // are compared with toLocalFile().
    EXPECT_EQ(s_fileManager->shown().last(), QStringList{UserDefaultsManagement::gitStorage()->toString()});
}

TEST_F(PreferencesGit, theCheckBoxesOnlyStoreTheirSetting) {
    // Read and not assumed, since SetUp() does not reset this setting. The second click brings it
    // back to where it was.
    const bool separate = UserDefaultsManagement::separateRepo();
    QTest::mouseClick(pane->separateDotGit, Qt::LeftButton);
    EXPECT_EQ(UserDefaultsManagement::separateRepo(), !separate);
    QTest::mouseClick(pane->separateDotGit, Qt::LeftButton);
    EXPECT_EQ(UserDefaultsManagement::separateRepo(), separate);
    QTest::mouseClick(pane->askCommitMessage, Qt::LeftButton);
    EXPECT_EQ(UserDefaultsManagement::askCommitMessage(), pane->askCommitMessage->isChecked());
    // One click has to turn it on, so the test relies on it being off beforehand. It is set back
    // to off below for the tests that follow.
    EXPECT_TRUE(UserDefaultsManagement::askCommitMessage());
    UserDefaultsManagement::setAskCommitMessage(false);
}

TEST_F(PreferencesGit, theRepositoriesFolderIsChosenInAPanelAndNeverInsideTheLibrary) {
    const QUrl old = *UserDefaultsManagement::gitStorage();
    const QString library = UserDefaultsManagement::storageUrl()->toLocalFile();
    {
        // The library root and a folder inside it are refused; cancelling changes nothing.
        QDir().mkpath(library + QStringLiteral("/Inside"));
        // Outlives the loop, so it gathers the alerts of both refusals; the cancelled panel must
        // add none, which leaves exactly two.
        AlertAnswerer alerts;
        for (const QString &refused : {library, library + QStringLiteral("/Inside")}) {
            FolderPanelAnswerer panel(refused);
            QTest::mouseClick(pane->changeGitStorageButton, Qt::LeftButton);
            // A refused choice is not remembered: the second panel opens at the old folder again.
            EXPECT_EQ(panel.startFolders, QStringList{old.toLocalFile()});
        }
        FolderPanelAnswerer cancelled(std::nullopt);
        QTest::mouseClick(pane->changeGitStorageButton, Qt::LeftButton);
        EXPECT_EQ(alerts.texts, QStringList(2, QStringLiteral("Default storage path should not be equal to Git path.\nPath not available")));
        EXPECT_EQ(UserDefaultsManagement::gitStorage(), old);
        EXPECT_EQ(pane->repositoriesPath->text(), old.toLocalFile());
    }

    const QString chosen = TestEnvironment::makeTempDir(QStringLiteral("NewRepositories"));
    // The old folder is given a bookmark first; without one, its absence after the change would
    // prove nothing.
    SandboxBookmark::sharedInstance().store(old);
    FolderPanelAnswerer panel(chosen);
    QTest::mouseClick(pane->changeGitStorageButton, Qt::LeftButton);
    EXPECT_EQ(UserDefaultsManagement::gitStorage()->toLocalFile(), chosen);
    EXPECT_EQ(pane->repositoriesPath->text(), chosen);
    EXPECT_TRUE(SandboxBookmark::sharedInstance().bookmarks.contains(QUrl::fromLocalFile(chosen)));
    EXPECT_FALSE(SandboxBookmark::sharedInstance().bookmarks.contains(old));
    // The main window and later tests go on using the settings, so the former folder is put back.
    UserDefaultsManagement::setGitStorage(old);
}

}
