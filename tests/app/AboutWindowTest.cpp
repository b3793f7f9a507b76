/*
 * Checks the About window, the menu items that lead to it and to the project's pages, and the
 * images it shows. The tests work on real widgets: they trigger actions, send pointer events and
 * read back labels, cells and pixmaps. Tests that go through choose() create an AppDelegate first,
 * because the helper builds only a window with menus and the delegate is what answers them. Image
 * resources belong to the whole process, so the test that unloads them has to load them again.
 */
#include "app/AboutViewController.h"
#include "app/AboutWindowController.h"
#include "app/AppDelegate.h"
#include "app/Helpers/ProductPage.h"
#include "app/MainMenu.h"
#include "app/View/AboutImageView.h"
#include "core/ProductAddresses.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/OpenedUrls.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QUndoGroup>

#include <gtest/gtest.h>

namespace {

// Chooses the item of the main window's menus with that identifier.
void choose(const char *identifier) {
    // The window and its menus last only for this call, so whatever the item opens must be owned
    // elsewhere.
    QMainWindow window;
    QUndoGroup undo;
    MainMenu::build(window, undo);
    auto *item = window.findChild<QAction *>(QString::fromUtf8(identifier));
    // ASSERT_NE returns from this helper only; the calling test goes on after a missing item and
    // has to check the effect itself.
    ASSERT_NE(item, nullptr) << identifier;
    item->trigger();
}

} // namespace

TEST(AboutWindow, TheVersionLineNeedsBothTheVersionAndTheBuild) {
    struct Case {
        const char *version;
        const char *build;
        QString shown;
        bool selectable;
    };
    // With either part empty the label falls back to the designed text as a whole, so a
    // half-filled line such as "Version 1.4.2 ()" counts as a failure.
    const Case cases[] = {
        {"1.4.2", "87", QStringLiteral("Version 1.4.2 (87)"), true},
        {"1.4.2", "", AboutViewController::designedVersionText(), false},
        {"", "87", AboutViewController::designedVersionText(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        QWidget view;
        const AboutViewController about(&view, {QString::fromUtf8(c.version), QString::fromUtf8(c.build)});
        EXPECT_EQ(about.versionLabel->text(), c.shown);
        EXPECT_EQ(about.versionLabel->textInteractionFlags().testFlag(Qt::TextSelectableByMouse), c.selectable);
    }
}

TEST(AboutWindow, EachCreditsRowTakesBothCellsFromTheSameIndex) {
    QWidget view;
    const AboutViewController about(&view);
    const QTableWidget &table = *about.translatorsList;
    // The counts are asserted before the loop because item() returns null for a missing cell and
    // at() needs a valid index.
    ASSERT_EQ(about.numberOfRows(), 17);
    ASSERT_EQ(table.rowCount(), 17);
    ASSERT_EQ(about.authors.size(), 17);
    for (int row = 0; row < table.rowCount(); ++row) {
        EXPECT_EQ(table.item(row, 0)->text(), about.languages.at(row));
        EXPECT_EQ(table.item(row, 1)->text(), about.authors.at(row));
    }
    // A language listed twice credits two translators.
    EXPECT_EQ(about.languages.at(4), about.languages.at(11));
    // Rows 4 and 11 share a language, so looking up the author by language instead of by index
    // would show the same name in both.
    EXPECT_NE(table.item(4, 1)->text(), table.item(11, 1)->text());
    EXPECT_EQ(about.languages.at(1), QStringLiteral("Ukrainian🇺🇦"));
}

TEST(AboutWindow, ThePointerOverTheImageShowsFriendAndLeavingEndsWithModern) {
    AboutImageView image;
    image.show();
    EXPECT_EQ(image.imageName(), QStringLiteral("modern"));

    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), image.mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(&image, &enter);
    EXPECT_EQ(image.imageName(), QStringLiteral("friend"));
    // The name changes even when no image can be loaded, as the last test shows, so the pixmap
    // needs its own check.
    EXPECT_FALSE(image.pixmap().isNull());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&image, &leave);
    EXPECT_EQ(image.imageName(), QStringLiteral("modern"));
    EXPECT_FALSE(image.pixmap().isNull());
}

TEST(AboutWindow, IsMadeOnceAndShownAgain) {
    AppDelegate delegate;
    choose("quirnelMenu.about");
    ASSERT_NE(delegate.aboutWindowController, nullptr);
    QDialog *window = delegate.aboutWindowController->window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About"));
    EXPECT_TRUE(window->isVisible());

    window->close();
    delegate.showAboutWindow();
    // The same pointer after closing shows that close() only hid the dialog and that the second
    // call reused it.
    EXPECT_EQ(delegate.aboutWindowController->window(), window);
    EXPECT_TRUE(window->isVisible());

    // As a release shows it, with a version and a build.
    AboutWindowController released({QStringLiteral("0.1.0"), QStringLiteral("57")});
    released.showWindow();
    // Waits until the window is on screen before its picture is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(released.window()));
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(released.window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/about-window.png")));
}

TEST(AboutWindow, TheProjectsPagesOpenInTheBrowserAndOnlyOverHttps) {
    // Stands in for the browser.
    const OpenedUrls browser({QStringLiteral("https")});
    AppDelegate delegate;
    choose("helpMenu.help");
    choose("helpMenu.bugReport");
    choose("helpMenu.site");
    QWidget view;
    const AboutViewController about(&view);
    // findChild returns the first button it meets, so this relies on the contributors button being
    // that one.
    view.findChild<QPushButton *>()->click();

    EXPECT_EQ(browser.urls, (QList<QUrl>{ProductAddresses::help(), ProductAddresses::bugReport(), ProductAddresses::site(),
                                           ProductAddresses::contributors()}));
    EXPECT_EQ(ProductAddresses::bugReport().query(), QStringLiteral("template=bug_report.yml"));
    for (const QUrl &address : browser.urls)
        EXPECT_EQ(address.scheme(), QStringLiteral("https"));

    for (const char *address : {"http://quirnel.app/", "file:///etc/passwd", "https://", "javascript:alert(1)"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(ProductPage::open(QUrl(QString::fromUtf8(address))));
    }
    EXPECT_EQ(browser.urls.size(), 4);
}

TEST(AboutWindow, MissingImagesLeaveTheTrayIconTheWindowIconAndTheImageEmpty) {
    AppDelegate delegate;
    // Loading the icons once with the images present matters: the empty icons further down must
    // then come from replacing these, not from never having been set.
    delegate.constructMenu();
    delegate.loadDockIcon();
    EXPECT_FALSE(delegate.statusItem->icon().isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    Q_CLEANUP_RESOURCE(images);
    delegate.constructMenu();
    delegate.loadDockIcon();
    EXPECT_TRUE(delegate.statusItem->icon().isNull());
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    {
        AboutImageView image;
        EXPECT_TRUE(image.pixmap().isNull());
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&image, &enter);
        EXPECT_EQ(image.imageName(), QStringLiteral("friend"));
        EXPECT_TRUE(image.pixmap().isNull());
    }
    // Tests that run later in this process need the images. The checks since the clean-up use
    // EXPECT, because a failing ASSERT would return before this line.
    Q_INIT_RESOURCE(images);
    delegate.loadDockIcon();
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}
