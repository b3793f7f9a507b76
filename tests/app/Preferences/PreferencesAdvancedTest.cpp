/*
 * Works the controls of the Advanced settings pane and compares what is stored, what is on disk
 * and how often a restart is requested. Each test begins with an emptied settings store and a
 * newly opened settings window, whose restart signal is counted by a spy that starts at zero.
 * Where a test plants a stored value by hand, it shows the window again so that the pane reads it.
 * The storage, the bookmarks and the settings are shared objects that outlive a single test.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/ImageAsset.h"
#include "app/Helpers/InterfaceLanguage.h"
#include "app/Preferences/PreferencesAdvancedViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "core/Business/Project.h"
#include "core/Business/SandboxBookmark.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/StandardFolders.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/support/ModalAnswerers.h"
#include "tests/support/TestEnvironment.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using NoteTestSupport::readAll;
using NoteTestSupport::writeFile;
using namespace PrefsTestSupport;

namespace {

// Reads the check marks from the rows themselves, apart from the current index, so two marks or a
// mark on the wrong row come to light. A row without check data yields 0, which is Qt::Unchecked,
// and is skipped.
QStringList checkedTitles(const QComboBox *popUp) {
    QStringList titles;
    for (int row = 0; row < popUp->count(); ++row) {
        if (popUp->itemData(row, Qt::CheckStateRole).toInt() == Qt::Checked)
            titles.append(popUp->itemText(row));
    }
    return titles;
}

// Members are destroyed in reverse order: the spy goes before the window it listens to, and the
// delegate goes last. Keep that order when adding members.
class AdvancedPane : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the window opens, because the pane fills itself from the settings when
        // it is shown.
        UserDefaultsManagement::shared().removeAll();
        prefs = openSettings(PrefsViewController::advancedTab);
        pane = paneOf<PreferencesAdvancedViewController>(*prefs, PrefsViewController::advancedTab);
        // The spy counts only what is emitted from here on, so opening the window adds nothing to
        // the counts.
        restarts = std::make_unique<QSignalSpy>(prefs.get(), &PrefsWindowController::restartRequested);
    }

    // Hidden and shown again: the pane fills itself anew.
    void showAgain() {
        prefs->window()->close();
        prefs->showWindow();
    }

    AppDelegate delegate;
    std::unique_ptr<PrefsWindowController> prefs;
    // Not owned here; usable only as long as prefs holds the window.
    PreferencesAdvancedViewController *pane = nullptr;
    std::unique_ptr<QSignalSpy> restarts;
};

}

TEST_F(AdvancedPane, TheLanguagesAreListedOnceWithOneCheckMarkAfterAnyNumberOfShowings) {
    // Stored after SetUp has already shown the pane, so with the two calls below the list is
    // filled three times. A fill that appended without clearing would end with 60 rows instead of
    // 20.
    UserDefaultsManagement::setDefaultLanguage(rawValue(LanguageType::French));
    showAgain();
    showAgain();
    QStringList titles;
    for (int row = 0; row < pane->languagePopUp->count(); ++row)
        titles.append(pane->languagePopUp->itemText(row));
    EXPECT_EQ(titles, QStringList({QStringLiteral("English"), QStringLiteral("Русский"), QStringLiteral("Українська"),
                                   QStringLiteral("Arabic"), QStringLiteral("Chinese (Simplified)"),
                                   QStringLiteral("Chinese (Traditional)"), QStringLiteral("Czech"),
                                   QStringLiteral("Deutsch"), QStringLiteral("Dutch"), QStringLiteral("French"),
                                   QStringLiteral("Hebrew"), QStringLiteral("Hindi"), QStringLiteral("Italian"),
                                   QStringLiteral("Japanese"), QStringLiteral("Korean"),
                                   QString::fromUtf8("Persian (فارسی)"), QStringLiteral("Portuguese (Portugal)"),
                                   QStringLiteral("Portuguese (Brazilian)"), QStringLiteral("Spanish"),
                                   QStringLiteral("Turkish")}));
    // The check mark and the current row are separate states of a combo box, so both are compared.
    EXPECT_EQ(checkedTitles(pane->languagePopUp), QStringList{QStringLiteral("French")});
    EXPECT_EQ(pane->languagePopUp->currentText(), QStringLiteral("French"));

    // A stored number of no language of the list: nothing checked, nothing chosen.
    UserDefaultsManagement::setDefaultLanguage(42);
    showAgain();
    EXPECT_TRUE(checkedTitles(pane->languagePopUp).isEmpty());
    // -1 is the index QComboBox reports when no row is current.
    EXPECT_EQ(pane->languagePopUp->currentIndex(), -1);
}

TEST_F(AdvancedPane, ChoosingALanguageWritesBothSettingsAndRestartsEvenWhenItIsTheSame) {
    // The row is looked up by its title, and the number stored is the language's own, not the row:
    // Persian stands at row 15 but is stored as 19.
    choose(pane->languagePopUp, pane->languagePopUp->findText(QString::fromUtf8("Persian (فارسی)")));
    EXPECT_EQ(stored("defaultLanguage"), QJsonValue(19));
    EXPECT_EQ(stored("AppleLanguages"), QJsonValue(QJsonArray{QStringLiteral("fa")}));
    EXPECT_EQ(restarts->count(), 1);
    // What the next start reads; no translation ships, so the interface stays English.
    EXPECT_EQ(InterfaceLanguage::preferredCode(), QStringLiteral("fa"));
    EXPECT_FALSE(InterfaceLanguage::install());

    // The language in use, chosen again.
    UserDefaultsManagement::setDefaultLanguage(rawValue(LanguageType::English));
    // With English stored already, defaultLanguage would read 0 even if the choice wrote nothing.
    // Removing AppleLanguages makes its return the proof of a write.
    UserDefaultsManagement::shared().remove(QStringLiteral("AppleLanguages"));
    showAgain();
    choose(pane->languagePopUp, 0);
    EXPECT_EQ(stored("defaultLanguage"), QJsonValue(0));
    EXPECT_EQ(stored("AppleLanguages"), QJsonValue(QJsonArray{QStringLiteral("en")}));
    // The count adds up over the test: one request for Persian, one for English.
    EXPECT_EQ(restarts->count(), 2);
}

TEST_F(AdvancedPane, AppearanceIsWrittenThenTheAppRestartsAndAnUnknownOneShowsSystem) {
    // The row number itself is stored, so row 2 gives 2. The 7 planted further down matches no row
    // and falls back to row 0.
    choose(pane->appearance, 2);
    EXPECT_EQ(stored("appearanceType2025"), QJsonValue(2));
    EXPECT_EQ(restarts->count(), 1);
    UserDefaultsManagement::shared().setValue(QStringLiteral("appearanceType2025"), 7);
    showAgain();
    EXPECT_EQ(pane->appearance->currentIndex(), 0);
    EXPECT_EQ(pane->appearance->currentText(), QStringLiteral("System"));
}

TEST_F(AdvancedPane, TheIconChoiceTakesEffectAtOnceWithoutARestart) {
    // QIcon has no equality operator, so both icons are drawn at the same size and their pixels
    // compared.
    const auto image = [](const QIcon &icon) { return icon.pixmap(32, 32).toImage(); };
    EXPECT_TRUE(pane->dockIconFirst->isChecked());
    AppTestSupport::clickIndicator(pane->dockIconSecond);
    EXPECT_EQ(stored("dockIcon"), QJsonValue(1));
    EXPECT_EQ(image(QApplication::windowIcon()), image(ImageAsset::icon(QStringLiteral("AppIconClassic"))));
    // The window icon belongs to the whole application, so going back to the first choice also
    // stops the classic icon from staying on for later tests.
    AppTestSupport::clickIndicator(pane->dockIconFirst);
    EXPECT_EQ(stored("dockIcon"), QJsonValue(0));
    EXPECT_EQ(image(QApplication::windowIcon()), image(ImageAsset::icon(QStringLiteral("AppIcon"))));
    EXPECT_EQ(restarts->count(), 0);
}

TEST_F(AdvancedPane, TheVersionLineNamesVersionAndBuild) {
    // These panes are built outside the settings window with version data of their own, so
    // viewDidAppear is called by hand to fill the label.
    PreferencesAdvancedViewController released(BundleInfo{QStringLiteral("2.5"), QStringLiteral("310")});
    released.viewDidAppear();
    EXPECT_EQ(released.version->text(), QStringLiteral("v2.5 build 310"));
    // The build string is null here, and the line then leaves out the version number too.
    PreferencesAdvancedViewController development(BundleInfo{QStringLiteral("0.1.0"), QString()});
    development.viewDidAppear();
    EXPECT_EQ(development.version->text(), QStringLiteral("Development build"));
}

TEST_F(AdvancedPane, AChosenTrashFolderIsStoredWithItsBookmarkThenTheAppRestarts) {
    const auto trash = Storage::shared().getDefaultTrash();
    ASSERT_TRUE(trash);
    const QString old = TestEnvironment::makeTempDir(QStringLiteral("oldTrash"));
    // The setting and the bookmark name the old folder while the storage keeps the trash it
    // already has. The label has to follow the storage, not the setting.
    UserDefaultsManagement::setTrashURL(QUrl::fromLocalFile(old));
    SandboxBookmark::sharedInstance().store(QUrl::fromLocalFile(old));
    showAgain();
    EXPECT_EQ(pane->trashPath->text(), trash->url.toLocalFile());

    const QString chosen = TestEnvironment::makeTempDir(QStringLiteral("newTrash"));
    // Has to exist before the click, since the panel opens during it and needs an answer.
    FolderPanelAnswerer panel(chosen);
    QTest::mouseClick(pane->changeTrashButton, Qt::LeftButton);
    EXPECT_EQ(panel.startFolders, QStringList{trash->url.toLocalFile()});
    EXPECT_EQ(UserDefaultsManagement::trashURL(), QUrl::fromLocalFile(chosen));
    // Emptying the map and loading it again makes the next checks see what was saved, not what
    // memory still held. The old folder's bookmark must be gone as well as the new one present.
    SandboxBookmark::sharedInstance().bookmarks.clear();
    SandboxBookmark::sharedInstance().load();
    EXPECT_TRUE(SandboxBookmark::sharedInstance().bookmarks.contains(QUrl::fromLocalFile(chosen)));
    EXPECT_FALSE(SandboxBookmark::sharedInstance().bookmarks.contains(QUrl::fromLocalFile(old)));
    EXPECT_EQ(pane->trashPath->text(), chosen);
    EXPECT_EQ(restarts->count(), 1);
}

TEST_F(AdvancedPane, TheLibraryOrAFolderHoldingItIsRefusedAsTrash) {
    const QString root = UserDefaultsManagement::storageUrl()->toLocalFile();
    // For a library at /a/notes these are /a/notes, /a and /a/notes/. The last one fails any check
    // that compares the bare strings.
    const QStringList refused = {root, QFileInfo(root).path(), root + u'/'};
    for (const QString &folder : refused) {
        SCOPED_TRACE(folder.toStdString());
        FolderPanelAnswerer panel(folder);
        // A new answerer for each folder, so the lists below hold exactly one alert.
        AlertAnswerer alerts;
        QTest::mouseClick(pane->changeTrashButton, Qt::LeftButton);
        EXPECT_EQ(alerts.texts, QStringList{QStringLiteral("Trash folder not available\nThe trash cannot be the notes folder or a folder that contains it.")});
        EXPECT_EQ(alerts.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        // SetUp emptied the store, so this key could only come from the refused choice.
        EXPECT_FALSE(UserDefaultsManagement::shared().contains(QStringLiteral("trashKey")));
        EXPECT_EQ(restarts->count(), 0);
    }
    // A cancelled panel does nothing either.
    FolderPanelAnswerer cancel(std::nullopt);
    QTest::mouseClick(pane->changeTrashButton, Qt::LeftButton);
    EXPECT_EQ(restarts->count(), 0);
}

TEST_F(AdvancedPane, DeletingTheCachesDeletesExactlyTheCacheFilesThenRestarts) {
    Storage &storage = Storage::shared();
    const auto folder = NoteTestSupport::registeredFolder();
    const QString caches = StandardFolders::caches();
    // Puts the sidebarTree file in place; it is asserted below so that its absence after the click
    // proves a deletion.
    storage.saveCachedTree();
    QStringList notesCaches;
    for (const auto &project : storage.getProjects()) {
        // Raised on each project so that a lowered flag after the click can only be the button's
        // doing.
        project->isReadyForCacheSaving = true;
        if (project != folder) // one folder without a cache file
            writeFile(project->getCacheURL()->toLocalFile(), "cached");
        // The folder without a file is listed too: deleting has to cope with a cache that is not
        // there.
        notesCaches.append(project->getCacheURL()->toLocalFile());
    }
    // Lies in the same folder as the caches, so wiping the whole folder would fail the test.
    writeFile(caches + QStringLiteral("/unrelated.txt"), "keep");
    ASSERT_TRUE(QFileInfo::exists(caches + QStringLiteral("/sidebarTree")));

    QTest::mouseClick(pane->resetCachesButton, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(caches + QStringLiteral("/sidebarTree")));
    for (const QString &cache : notesCaches)
        EXPECT_FALSE(QFileInfo::exists(cache)) << cache.toStdString();
    for (const auto &project : storage.getProjects())
        EXPECT_FALSE(project->isReadyForCacheSaving);
    EXPECT_EQ(readAll(caches + QStringLiteral("/unrelated.txt")), QByteArray("keep"));
    EXPECT_EQ(restarts->count(), 1);
    // The storage is shared, so the registered folder is taken out again for the tests that
    // follow.
    storage.removeBy(folder);
}

TEST_F(AdvancedPane, ResettingTheSettingsDeletesExactlyTheSettingsThenRestarts) {
    const QString support = StandardFolders::applicationSupport();
    UserDefaultsManagement::setExternalEditor(QStringLiteral("kate"));
    UserDefaultsManagement::setSort(SortBy::title);
    // The group defaults are a store of their own, and the reset must leave them as they are.
    KeyValueStore::groupDefaults().setValue(QStringLiteral("ProjectsKeyNew"), QStringLiteral("kept"));
    // The first three files must go and the last two must stay, though all five lie in the same
    // folder.
    for (const char *name : {"/editors.settings", "/notes.settings", "/Bookmarks.dict", "/projects.state", "/folder.settings"})
        writeFile(support + QString::fromLatin1(name), "{}");

    QTest::mouseClick(pane->resetSettingsButton, Qt::LeftButton);
    EXPECT_TRUE(UserDefaultsManagement::shared().keys().isEmpty());
    EXPECT_TRUE(UserDefaultsManagement::global().keys().isEmpty());
    // What the next start reads: the files, not this run's memory.
    KeyValueStore defaultsOnDisk(UserDefaultsManagement::shared().filePath());
    EXPECT_TRUE(defaultsOnDisk.keys().isEmpty());
    KeyValueStore globalOnDisk(UserDefaultsManagement::global().filePath());
    EXPECT_TRUE(globalOnDisk.keys().isEmpty());
    EXPECT_EQ(KeyValueStore::groupDefaults().value(QStringLiteral("ProjectsKeyNew")), QJsonValue(QStringLiteral("kept")));
    for (const char *name : {"/editors.settings", "/notes.settings", "/Bookmarks.dict"})
        EXPECT_FALSE(QFileInfo::exists(support + QString::fromLatin1(name))) << name;
    for (const char *name : {"/projects.state", "/folder.settings"})
        EXPECT_TRUE(QFileInfo::exists(support + QString::fromLatin1(name))) << name;
    EXPECT_EQ(restarts->count(), 1);
}
