#include "app/AppDelegate.h"
#include "app/Preferences/MasterPasswordViewController.h"
#include "app/Preferences/PreferencesPane.h"
#include "app/Preferences/PreferencesSecurityViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Tabs = PrefsViewController;

// An icon theme holding the images of the given names.
void makeIconTheme(const QString &root, const QString &name, const QStringList &icons) {
    const QString folder = root + u'/' + name;
    QDir().mkpath(folder + QStringLiteral("/16x16/apps"));
    QFile index(folder + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=" + name.toUtf8() + "\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
    index.close();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    for (const QString &icon : icons)
        ASSERT_TRUE(image.save(folder + QStringLiteral("/16x16/apps/") + icon + QStringLiteral(".png")));
}

void showAndWait(PrefsWindowController &prefs) {
    prefs.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prefs.window()));
}

}

TEST(PrefsWindow, SevenTabsInOrderWithTheirIdentifiersAndLabels) {
    PrefsWindowController prefs;
    const QList<QAction *> actions = prefs.contentViewController()->toolbar()->actions();
    QStringList identifiers;
    QStringList labels;
    for (const QAction *action : actions) {
        identifiers.append(action->objectName());
        labels.append(action->text());
        EXPECT_TRUE(action->isCheckable());
    }
    EXPECT_EQ(identifiers, QStringList({QStringLiteral("general"), QStringLiteral("userInterface"),
                                        QStringLiteral("editor"), QStringLiteral("security"), QStringLiteral("git"),
                                        QStringLiteral("web"), QStringLiteral("advanced")}));
    // Security and Advanced carry no spaces, Git ten, the others four.
    EXPECT_EQ(labels, QStringList({QStringLiteral("General    "), QStringLiteral("User Interface    "),
                                   QStringLiteral("Editor    "), QStringLiteral("Security"),
                                   QStringLiteral("Git          "), QStringLiteral("Web    "),
                                   QStringLiteral("Advanced")}));
    EXPECT_EQ(prefs.contentViewController()->selectedTabIdentifier(), Tabs::generalTab);
    EXPECT_TRUE(prefs.contentViewController()->toolbarItem(Tabs::generalTab)->isChecked());
    for (const QString &identifier : identifiers)
        EXPECT_NE(prefs.contentViewController()->pane(identifier), nullptr) << identifier.toStdString();
}

TEST(PrefsWindow, TabIconsAreAllThereOrNoneIs) {
    const QString themes = TestEnvironment::makeTempDir(QStringLiteral("icons"));
    QStringList names;
    for (const auto &item : PrefsViewController::tabItems())
        names.append(item.symbolImage);
    makeIconTheme(themes, QStringLiteral("complete"), names);
    makeIconTheme(themes, QStringLiteral("partial"), names.mid(0, 6));
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes});

    const auto iconsShown = [](const QString &theme) {
        QIcon::setThemeName(theme);
        PrefsWindowController prefs;
        int withIcon = 0;
        for (const QAction *action : prefs.contentViewController()->toolbar()->actions())
            withIcon += action->icon().isNull() ? 0 : 1;
        return std::pair(withIcon, prefs.contentViewController()->toolbar()->toolButtonStyle());
    };
    EXPECT_EQ(iconsShown(QStringLiteral("complete")), std::pair(7, Qt::ToolButtonTextUnderIcon));
    EXPECT_EQ(iconsShown(QStringLiteral("partial")), std::pair(0, Qt::ToolButtonTextOnly));

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}

TEST(PrefsWindow, TheWindowIsNamedAfterThePaneAndTakesItsSize) {
    PrefsWindowController prefs;
    showAndWait(prefs);
    PrefsViewController *content = prefs.contentViewController();
    EXPECT_EQ(prefs.window()->windowTitle(), QStringLiteral("Settings"));
    const struct {
        QString tab;
        const char *title;
        QSize size; // invalid: the pane's layout
    } cases[] = {
        {Tabs::securityTab, "Security", {550, 352}},
        {Tabs::generalTab, "Settings", {550, 481}},
        {Tabs::userInterfaceTab, "Settings", {550, 460}},
        {Tabs::editorTab, "Settings", {550, 519}},
        {Tabs::webTab, "Web", {550, 512}},
        {Tabs::advancedTab, "Advanced", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab.toStdString());
        content->toolbarItem(c.tab)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(content->selectedTabIdentifier(), c.tab);
        EXPECT_EQ(prefs.window()->windowTitle(), QString::fromUtf8(c.title));
        const QWidget *view = content->pane(c.tab)->view();
        EXPECT_TRUE(view->isVisible());
        const QSize expected = c.size.isValid() ? c.size : view->sizeHint().expandedTo(view->minimumSize());
        EXPECT_EQ(view->size(), expected);
        // Only the toolbar is added, and never narrower than the pane.
        EXPECT_EQ(prefs.window()->height(), expected.height() + content->toolbar()->height());
        EXPECT_GE(prefs.window()->width(), expected.width());
    }
}

TEST(PrefsWindow, ASecondOpeningShowsTheSameWindowOnTheSamePane) {
    AppDelegate delegate;
    delegate.openPreferences();
    PrefsWindowController *prefs = delegate.prefsWindowController.get();
    ASSERT_NE(prefs, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prefs->window()));
    prefs->contentViewController()->toolbarItem(Tabs::securityTab)->trigger();
    prefs->window()->close();
    EXPECT_FALSE(prefs->window()->isVisible());

    delegate.openPreferences();
    EXPECT_EQ(delegate.prefsWindowController.get(), prefs);
    EXPECT_TRUE(prefs->window()->isVisible());
    EXPECT_EQ(prefs->contentViewController()->selectedTabIdentifier(), Tabs::securityTab);
    EXPECT_TRUE(prefs->contentViewController()->pane(Tabs::securityTab)->view()->isVisible());
}

TEST(PrefsWindow, ALaterPaneTakesItsTabsPlace) {
    class Probe : public PreferencesPane {
    public:
        int loaded = 0;
        int appeared = 0;
        void viewDidLoad() override { ++loaded; }
        void viewDidAppear() override { ++appeared; }
        QSize preferredContentSize() const override { return {550, 300}; }
    };
    PrefsWindowController prefs;
    showAndWait(prefs);
    PrefsViewController *content = prefs.contentViewController();
    content->selectTab(Tabs::gitTab);
    const QPointer<QWidget> placeholder = content->pane(Tabs::gitTab)->view();
    auto probe = std::make_unique<Probe>();
    Probe *hosted = probe.get();
    content->setPane(Tabs::gitTab, std::move(probe));
    EXPECT_TRUE(placeholder.isNull()); // the old pane went with its view
    EXPECT_EQ(content->pane(Tabs::gitTab), hosted);
    EXPECT_EQ(hosted->windowController(), &prefs);
    EXPECT_EQ(hosted->loaded, 1);
    EXPECT_EQ(hosted->appeared, 1);
    EXPECT_EQ(hosted->view()->size(), QSize(550, 300));
    content->selectTab(Tabs::generalTab);
    content->selectTab(Tabs::gitTab);
    EXPECT_EQ(hosted->appeared, 2);
    EXPECT_EQ(hosted->loaded, 1);
}

TEST(PrefsWindow, RestartIsAskedOfTheApplication) {
    PrefsWindowController prefs;
    QSignalSpy restarts(&prefs, &PrefsWindowController::restartRequested);
    prefs.restart();
    EXPECT_EQ(restarts.count(), 1);
}

TEST(PrefsWindow, Screenshots) {
    PrefsWindowController prefs;
    showAndWait(prefs);
    PrefsViewController *content = prefs.contentViewController();
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    // The General pane's own test takes its picture, with the main window's hot keys.
    const std::pair<QString, const char *> panes[] = {
        {Tabs::advancedTab, QUIRNEL_BINARY_DIR "/screenshots/settings-advanced.png"},
        {Tabs::securityTab, QUIRNEL_BINARY_DIR "/screenshots/settings-security.png"},
    };
    for (const auto &[tab, file] : panes) {
        content->toolbarItem(tab)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(prefs.window()->grab().save(QString::fromUtf8(file)));
    }
    auto *security = static_cast<PreferencesSecurityViewController *>(content->pane(Tabs::securityTab));
    security->masterPassword->click();
    QDialog *sheet = security->masterPasswordSheet()->sheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    security->masterPasswordSheet()->newPassword->setText(QStringLiteral("correct horse"));
    EXPECT_TRUE(sheet->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/master-password.png")));
    sheet->reject();
}
