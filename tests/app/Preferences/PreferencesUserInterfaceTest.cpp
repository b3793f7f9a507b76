// The User Interface pane over the real main window: the list's look, the counters, the title
// rule, the layout's restart and the rule that keeps the window icon or the tray icon.
#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/Preferences/PreferencesUserInterfaceViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/app/SelectionLibrary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;
using namespace PrefsTestSupport;

namespace {

class InterfacePane : public MainWindowSuite {
protected:
    void SetUp() override {
        prefs = openSettings(PrefsViewController::userInterfaceTab);
        pane = paneOf<PreferencesUserInterfaceViewController>(*prefs, PrefsViewController::userInterfaceTab);
    }

    std::unique_ptr<PrefsWindowController> prefs;
    PreferencesUserInterfaceViewController *pane = nullptr;
};

} // namespace

TEST_F(InterfacePane, ShowsTheDefaults) {
    EXPECT_EQ(pane->cellSpacing->value(), 33);
    EXPECT_EQ(pane->previewFontSize->currentText(), QStringLiteral("11"));
    for (QCheckBox *off : {pane->hideImagesPreview.data(), pane->hidePreview.data(), pane->hideCounters.data(),
                           pane->hideDate.data(), pane->firstLineAsTitle.data(), pane->horizontalOrientation.data()})
        EXPECT_FALSE(off->isChecked()) << off->text().toStdString();
    EXPECT_TRUE(pane->showDockIcon->isChecked());
    EXPECT_TRUE(pane->showInMenuBar->isChecked());

    // A size no item carries selects none.
    UserDefaultsManagement::setPreviewFontSize(7);
    prefs->window()->close();
    prefs->showWindow();
    EXPECT_EQ(pane->previewFontSize->currentIndex(), -1);
    UserDefaultsManagement::setPreviewFontSize(11);
    prefs->window()->close();
    prefs->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prefs->window()));
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(prefs->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/settings-interface.png")));
}

TEST_F(InterfacePane, ListLookFollowsAtOnce) {
    pane->cellSpacing->setValue(10);
    EXPECT_EQ(UserDefaultsManagement::cellSpacing(), 10);
    EXPECT_EQ(AppTestSupport::hostOf<SearchHost>(controller()).noteListView()->rowHeight(), 31);
    pane->cellSpacing->setValue(33);

    choose(pane->previewFontSize, pane->previewFontSize->findText(QStringLiteral("14")));
    EXPECT_EQ(UserDefaultsManagement::previewFontSize(), 14);
    choose(pane->previewFontSize, pane->previewFontSize->findText(QStringLiteral("11")));

    pane->hideDate->click();
    EXPECT_TRUE(UserDefaultsManagement::hideDate());
    pane->hideDate->click();
    pane->hideImagesPreview->click();
    EXPECT_TRUE(UserDefaultsManagement::hidePreviewImages());
    pane->hideImagesPreview->click();
    pane->changePreview(nullptr);
    EXPECT_FALSE(UserDefaultsManagement::hidePreview());

    // Counters go and come back.
    pane->hideCounters->click();
    EXPECT_TRUE(UserDefaultsManagement::hideCounters());
    EXPECT_FALSE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).counterLabel()->isVisible());
    pane->hideCounters->click();
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).counterLabel()->isVisible());
}

TEST_F(InterfacePane, FirstLineAsTitleDerivesTheTitlesAnew) {
    const auto budget = SelectionLibrary::note("/Work/Budget.md");
    budget->loadPreviewInfo();
    ASSERT_TRUE(budget->isParsed());
    pane->firstLineAsTitle->click();
    EXPECT_TRUE(UserDefaultsManagement::firstLineAsTitle());
    EXPECT_FALSE(budget->isParsed());
    pane->firstLineAsTitle->click();
    EXPECT_FALSE(UserDefaultsManagement::firstLineAsTitle());
}

TEST_F(InterfacePane, WindowIconOrTrayIconStaysOn) {
    AppDelegate delegate;
    const struct {
        const char *name;
        bool dockBefore, trayBefore;
        bool turnOffDock;
        bool dockAfter, trayAfter;
    } cases[] = {
        {"window icon off with the tray off brings the tray back", true, false, true, false, true},
        {"window icon off with the tray on leaves the tray", true, true, true, false, true},
        {"tray off with the window icon off brings the window icon back", false, true, false, true, false},
        {"tray off with the window icon on leaves it", true, true, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaultsManagement::setShowDockIcon(c.dockBefore);
        UserDefaultsManagement::setShowInMenuBar(c.trayBefore);
        prefs->window()->close();
        prefs->showWindow();
        (c.turnOffDock ? pane->showDockIcon : pane->showInMenuBar)->click();
        EXPECT_EQ(UserDefaultsManagement::showDockIcon(), c.dockAfter);
        EXPECT_EQ(UserDefaultsManagement::showInMenuBar(), c.trayAfter);
        EXPECT_EQ(pane->showDockIcon->isChecked(), c.dockAfter);
        EXPECT_EQ(pane->showInMenuBar->isChecked(), c.trayAfter);
    }
    UserDefaultsManagement::setShowDockIcon(true);
    UserDefaultsManagement::setShowInMenuBar(true);
    EXPECT_TRUE(AppTestSupport::nextTurnsRan());
}

TEST_F(InterfacePane, HorizontalLayoutStoresAndRestartsCleanly) {
    QSignalSpy restarts(prefs.get(), &PrefsWindowController::restartRequested);
    UserDefaultsManagement::shared().setValue(QStringLiteral("NSSplitView Subview Frames EditorSplitView"),
                                              QJsonValue(QStringLiteral("0,0,300,700")));
    pane->horizontalOrientation->click();
    EXPECT_TRUE(UserDefaultsManagement::horizontalOrientation());
    EXPECT_EQ(stored("cellSpacing").toInt(-1), 0);
    EXPECT_TRUE(stored("NSSplitView Subview Frames EditorSplitView").isUndefined());
    EXPECT_EQ(restarts.count(), 1);

    pane->horizontalOrientation->click();
    EXPECT_FALSE(UserDefaultsManagement::horizontalOrientation());
    EXPECT_TRUE(stored("cellSpacing").isUndefined());
    EXPECT_EQ(UserDefaultsManagement::cellSpacing(), 33);
    EXPECT_EQ(restarts.count(), 2);
}
