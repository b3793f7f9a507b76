/*
 * Drives the General settings pane through real clicks and key presses, then reads back what
 * reached the settings store. GeneralPane empties that store before the settings window opens, so
 * each test starts from the built-in defaults. The simple controls are checked in both directions:
 * an action on the pane must write its key, and a value set in code must appear once the pane is
 * shown again. LibraryChange adds a temporary library folder with a bookmark, and follows a change
 * of folder through the panel, the bookmarks, the stored path, the move question and the restart
 * signal.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/ApplicationVisibility.h"
#include "app/Preferences/PreferencesGeneralViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "core/Business/SandboxBookmark.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/support/ModalAnswerers.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonValue>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace PrefsTestSupport;

namespace {

// First line of the alert. The test that expects the alert appends a second line, which names the
// old library's path.
const QString moveQuestion = QStringLiteral("Do you want to move current notes in the new destination?");

class GeneralPane : public ::testing::Test {
protected:
    // The store is emptied before the window opens, because the pane takes its values from the
    // settings when it is shown. In the other order the widgets would still show what an earlier
    // test left behind.
    void SetUp() override {
        UserDefaultsManagement::shared().removeAll();
        prefs = openSettings(PrefsViewController::generalTab);
        pane = paneOf<PreferencesGeneralViewController>(*prefs, PrefsViewController::generalTab);
    }

    std::unique_ptr<PrefsWindowController> prefs;
    // Looked up inside the window that prefs holds, and not deleted here.
    PreferencesGeneralViewController *pane = nullptr;
};

}

// Two clicks per box: the first must store the opposite of the default, the second the default
// itself. For searchFocusOnESC that is false, then true, so going back to the default has to leave
// an explicit value in the store.
TEST_F(GeneralPane, EachCheckBoxWritesItsSettingAndNothingElse) {
    const struct {
        QCheckBox *box;
        const char *key;
        bool shownByDefault;
    } cases[] = {
        {pane->searchFocusOnESC, "shouldFocusSearchOnESCKeyDown", true},
        {pane->automaticConflictsResolution, "automaticConflictsResolution", false},
        {pane->saveTextBundleMetaData, "useTextBundleToStoreDates", false},
        {pane->textMatchAutoSelection, "textMatchAutoSelection", false},
        {pane->hideOnDeactivate, "hideOnDeactivate", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.box->isChecked(), c.shownByDefault);
        // Taken anew for each box, so keys written by earlier rows are not held against this one.
        // After the two clicks, the row's own key and these are taken away from the key list, and
        // what is left was written by mistake.
        const QStringList keysBefore = UserDefaultsManagement::shared().keys();
        AppTestSupport::clickIndicator(c.box);
        EXPECT_EQ(stored(c.key), QJsonValue(!c.shownByDefault));
        AppTestSupport::clickIndicator(c.box);
        EXPECT_EQ(stored(c.key), QJsonValue(c.shownByDefault));
        QStringList added = UserDefaultsManagement::shared().keys();
        added.removeAll(QString::fromLatin1(c.key));
        for (const QString &key : keysBefore)
            added.removeAll(key);
        EXPECT_TRUE(added.isEmpty()) << added.join(u' ').toStdString();
    }
}

TEST_F(GeneralPane, PopUpsWriteTheChosenValueAndTagsOutsideTheirKindWriteNothing) {
    choose(pane->defaultExtension, pane->defaultExtension->findText(QStringLiteral(".md")));
    EXPECT_EQ(stored("noteExtension"), QJsonValue(QStringLiteral("md")));
    // Picking .md has to set the note type along with the extension, so one choice writes two
    // keys.
    EXPECT_EQ(stored("noteType"), QJsonValue(1));
    choose(pane->defaultExtension, pane->defaultExtension->findText(QStringLiteral(".txt")));
    EXPECT_EQ(stored("noteExtension"), QJsonValue(QStringLiteral("txt")));

    for (const int container : {1, 2, 3, 4}) {
        // Items are found by their tag and not by position, so reordering the pop-up does not
        // break the loop. It ends on 4, and the naming loop below ends on 5; the last checks of
        // this test count on both.
        choose(pane->fileContainer, pane->fileContainer->findData(container));
        EXPECT_EQ(stored("noteContainer"), QJsonValue(container));
    }
    for (const int naming : {0, 1, 2, 3, 4, 5}) {
        choose(pane->filesNaming, pane->filesNaming->findData(naming));
        EXPECT_EQ(stored("naming"), QJsonValue(naming));
    }
    // An item whose tag is no container or naming scheme.
    for (QComboBox *popUp : {pane->fileContainer.data(), pane->filesNaming.data()}) {
        // Two kinds of bad item: one whose tag is a number outside the range, and one with no tag,
        // whose data is an invalid QVariant.
        popUp->addItem(QStringLiteral("Other"), 9);
        popUp->addItem(QStringLiteral("Untagged"));
    }
    // Counted from the end, 1 is the untagged item and 2 the one tagged 9. Neither may replace the
    // 4 and 5 stored by the loops above.
    for (const int last : {1, 2}) {
        choose(pane->fileContainer, pane->fileContainer->count() - last);
        choose(pane->filesNaming, pane->filesNaming->count() - last);
        EXPECT_EQ(stored("noteContainer"), QJsonValue(4));
        EXPECT_EQ(stored("naming"), QJsonValue(5));
    }
}

TEST_F(GeneralPane, TheExternalEditorIsWrittenOnEveryKeystrokeEmptyIncluded) {
    QLineEdit *field = pane->externalEditorApp;
    field->setFocus();
    // With the whole text selected, one Backspace empties the field, whatever it held at first.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // The key has to hold an empty string, which differs from a key that is absent.
    EXPECT_EQ(stored("externalEditorApp"), QJsonValue(QString()));
    QString typed;
    for (const QChar c : QStringLiteral("gvim")) {
        QTest::keyClicks(field, QString(c));
        typed += c;
        EXPECT_EQ(stored("externalEditorApp"), QJsonValue(typed));
    }
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(stored("externalEditorApp"), QJsonValue(QStringLiteral("gvi")));
}

TEST_F(GeneralPane, ShowingThePaneFillsItFromTheSettings) {
    // The window is closed first, so that showWindow() really shows the pane again. The setters
    // below go straight to the store, and the pane has to pick the values up on that showing.
    prefs->window()->close();
    UserDefaultsManagement::setExternalEditor(QStringLiteral("kate"));
    UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown(false);
    UserDefaultsManagement::setFileContainer(NoteContainer::textBundleV2);
    UserDefaultsManagement::setNaming(SettingsFilesNaming::altDate);
    UserDefaultsManagement::setNoteExtension(QStringLiteral("txt"));
    UserDefaultsManagement::setHideOnDeactivate(true);
    prefs->showWindow();
    EXPECT_EQ(pane->externalEditorApp->text(), QStringLiteral("kate"));
    EXPECT_FALSE(pane->searchFocusOnESC->isChecked());
    // The numbers are the item tags for textBundleV2 and altDate, so the enum values and the tags
    // have to stay in step.
    EXPECT_EQ(pane->fileContainer->currentData(), QVariant(3));
    EXPECT_EQ(pane->filesNaming->currentData(), QVariant(4));
    EXPECT_EQ(pane->defaultExtension->currentText(), QStringLiteral(".txt"));
    EXPECT_TRUE(pane->hideOnDeactivate->isChecked());
    EXPECT_EQ(pane->defaultStoragePath->text(), UserDefaultsManagement::storageUrl()->toLocalFile());
    EXPECT_EQ(prefs->window()->windowTitle(), QStringLiteral("Settings"));
}

TEST_F(GeneralPane, HideOnDeactivationReachesEveryWindowAtOnce) {
    // A plain window with no tie to the settings window, shown before the click: the change must
    // reach windows that already exist.
    QWidget other;
    other.show();
    AppTestSupport::clickIndicator(pane->hideOnDeactivate);
    EXPECT_TRUE(ApplicationVisibility::hidesOnDeactivate(&other));
    EXPECT_TRUE(ApplicationVisibility::hidesOnDeactivate(prefs->window()));
    AppTestSupport::clickIndicator(pane->hideOnDeactivate);
    EXPECT_FALSE(ApplicationVisibility::hidesOnDeactivate(&other));
    EXPECT_FALSE(ApplicationVisibility::hidesOnDeactivate(prefs->window()));
}

// Adds a custom library in a temporary folder, bookmarked as the current one, for the tests that
// press the button to change it.
class LibraryChange : public GeneralPane {
protected:
    void SetUp() override {
        // Has to run first, since it empties the store and would wipe the storage type and path
        // set below.
        GeneralPane::SetUp();
        current = TestEnvironment::makeTempDir(QStringLiteral("library"));
        UserDefaultsManagement::setStorageType(StorageType::custom);
        UserDefaultsManagement::setCustomStoragePath(current);
        // The bookmarks live in a shared instance that outlasts a test, so entries from earlier
        // tests are dropped before the current library is added.
        SandboxBookmark::sharedInstance().bookmarks.clear();
        SandboxBookmark::sharedInstance().save(QUrl::fromLocalFile(current));
    }

    bool bookmarked(const QString &path) const {
        return SandboxBookmark::sharedInstance().bookmarks.contains(QUrl::fromLocalFile(path));
    }

    AppDelegate delegate;
    QString current;
};

TEST_F(LibraryChange, AChosenFolderBecomesTheLibraryOffersTheMoveAndRestarts) {
    const QString chosen = TestEnvironment::makeTempDir(QStringLiteral("elsewhere"));
    QSignalSpy restarts(prefs.get(), &PrefsWindowController::restartRequested);
    // Both answerers must exist before the click, because the panel and the alert are answered
    // while the click is still being handled.
    FolderPanelAnswerer panel(chosen);
    AlertAnswerer alerts(QStringLiteral("No"));
    QTest::mouseClick(pane->changeStorageButton, Qt::LeftButton);

    EXPECT_EQ(panel.startFolders, QStringList{current});
    EXPECT_FALSE(bookmarked(current));
    EXPECT_TRUE(bookmarked(chosen));
    // Emptying the list in memory and loading it again shows that the new bookmark was saved and
    // the old one removed from what was saved, not just from the running instance.
    SandboxBookmark::sharedInstance().bookmarks.clear();
    SandboxBookmark::sharedInstance().load(); // what the next start reads
    EXPECT_TRUE(bookmarked(chosen));
    EXPECT_FALSE(bookmarked(current));
    EXPECT_EQ(stored("storageType"), QJsonValue(3));
    EXPECT_EQ(stored("storageUrl"), QJsonValue(chosen));
    EXPECT_EQ(pane->defaultStoragePath->text(), chosen);
    EXPECT_EQ(alerts.texts, QStringList{moveQuestion + QStringLiteral("\nOtherwise, the database of your notes will be available at: ") + current});
    EXPECT_EQ(restarts.count(), 1);
}

TEST_F(LibraryChange, ACancelledPanelChangesNothing) {
    QSignalSpy restarts(prefs.get(), &PrefsWindowController::restartRequested);
    // Comparing key names catches added or removed settings but not changed values, which is why
    // the path is also compared by itself.
    const QStringList keys = UserDefaultsManagement::shared().keys();
    FolderPanelAnswerer panel(std::nullopt);
    AlertAnswerer alerts;
    QTest::mouseClick(pane->changeStorageButton, Qt::LeftButton);
    EXPECT_EQ(panel.startFolders.size(), 1);
    EXPECT_EQ(stored("storageUrl"), QJsonValue(current));
    EXPECT_EQ(UserDefaultsManagement::shared().keys(), keys);
    EXPECT_TRUE(bookmarked(current));
    EXPECT_TRUE(alerts.texts.isEmpty());
    EXPECT_EQ(restarts.count(), 0);
}

TEST_F(LibraryChange, AFolderInsideTheLibraryGetsNoOfferToMoveTheNotes) {
    // With the new folder inside the old library the question must not come up. Should it appear,
    // the answerer still records its text, and the check below fails with that text in the
    // message.
    const QString inside = current + QStringLiteral("/Archive");
    QDir().mkpath(inside);
    QSignalSpy restarts(prefs.get(), &PrefsWindowController::restartRequested);
    FolderPanelAnswerer panel(inside);
    AlertAnswerer alerts(QStringLiteral("Yes"));
    QTest::mouseClick(pane->changeStorageButton, Qt::LeftButton);
    EXPECT_TRUE(alerts.texts.isEmpty()) << alerts.texts.join(u'|').toStdString();
    EXPECT_EQ(stored("storageUrl"), QJsonValue(inside)) << stored("storageUrl").toString().toStdString();
    EXPECT_TRUE(bookmarked(inside));
    // Leaving out the question does not leave out the restart: the library has changed all the
    // same.
    EXPECT_EQ(restarts.count(), 1);
}
