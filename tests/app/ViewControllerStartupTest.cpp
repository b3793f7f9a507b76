/*
 * Checks two things the main window does as it starts: placing itself from stored settings, and
 * restoring bookmarks for key files. The first test runs two windows in turn, the first leaving
 * settings behind that are then partly overwritten for the second. The other feeds bookmark data
 * straight to the controller and compares the captured output.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/FrameAutosave.h"
#include "app/Helpers/WindowFrame.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarSplitView.h"
#include "core/Business/PreviewPage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSplitter>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

namespace {

int firstPane(const QSplitter *splitter) {
    return splitter->sizes().value(0);
}

} // namespace

TEST(ViewControllerStartup, TheNextWindowKeepsItsFrameAndUsesASavedOriginOnce) {
    ASSERT_EQ(AppDelegate::mainWindowController, nullptr);
    // The start before: the first one, which sizes the window and its panes and keeps them when
    // the window goes.
    {
        // Showing this window uses up the first launch, so the next one takes the path of a later
        // start and reads the stored frame.
        MainWindowController first;
        first.showWindow();
        ASSERT_FALSE(UserDefaultsManagement::isFirstLaunch());
    }
    const QString frameKey = FrameAutosave::windowKey(MainWindow::frameAutosaveName());
    // The frame's origin of 10, 10 differs from the saved 40, 30, so the checks can tell which was
    // used: size 600 by 500 from the frame, position from the saved origin.
    UserDefaultsManagement::shared().setValue(frameKey, WindowFrame::toJson(QRect(10, 10, 600, 500)));
    UserDefaultsManagement::setLastScreenX(40);
    UserDefaultsManagement::setLastScreenY(30);
    {
        MainWindowController next;
        next.showWindow();
        MainWindow *window = next.window();
        EXPECT_EQ(window->size(), QSize(600, 500));
        EXPECT_EQ(window->geometry().topLeft(), QPoint(40, 30));
        EXPECT_FALSE(UserDefaultsManagement::lastScreenX());
        EXPECT_FALSE(UserDefaultsManagement::lastScreenY());

        // Only once: the next appearance leaves the window where it is.
        window->move(100, 90);
        window->hide();
        next.showWindow();
        EXPECT_EQ(window->pos(), QPoint(100, 90));
        const MainWindowWidgets &widgets = AppTestSupport::hostOf<MainWindowWidgets>(*next.viewController());
        EXPECT_EQ(firstPane(widgets.sidebarSplit()), 200);
        // Lets the notes arrive before the window is destroyed at the end of the block; the result
        // is not checked.
        waitUntil([&] { return widgets.noteListView()->countNotes() > 0; });
    }
    EXPECT_EQ(AppDelegate::mainWindowController, nullptr);
    EXPECT_FALSE(PreviewPage::mainEditorInset());
}

TEST(ViewControllerStartup, KeyFileBookmarksLogTheirPathsOnly) {
    const QString folder = TestEnvironment::makeTempDir();
    const QString present = folder + QStringLiteral("/id_ed25519");
    NoteTestSupport::writeFile(present, "key");
    const QString missing = folder + QStringLiteral("/gone");
    MainWindowController window;
    ViewController &controller = *window.viewController();

    // The data is a JSON object whose keys and values are both paths. Data of another form gives
    // no output at all. In the last row the value is not a path, and the log names only the key,
    // never the value "secret".
    const struct {
        const char *name;
        std::optional<QByteArray> data;
        QString lines;
    } cases[] = {
        {"absent", std::nullopt, {}},
        {"not JSON", QByteArray("\x01secret bytes"), {}},
        {"not an object", QByteArray("[\"a\"]"), {}},
        {"a readable key", QJsonDocument(QJsonObject{{present, present}}).toJson(),
         QStringLiteral("Access for RSA key is successfull restored ") + QUrl::fromLocalFile(present).toString() + u'\n'},
        {"a missing key", QJsonDocument(QJsonObject{{missing, missing}}).toJson(),
         QStringLiteral("RSA key not available: ") + missing + u'\n'},
        {"no path", QJsonDocument(QJsonObject{{missing, QStringLiteral("secret")}}).toJson(),
         QStringLiteral("Error restoring sftp bookmark: no path for ") + missing + u'\n'},
    };
    for (const auto &each : cases) {
        // A new capture for each case keeps earlier output out of the comparison.
        StandardOutputCapture output;
        AppTestSupport::loadBookmarks(controller, each.data);
        // The whole output is compared, so an extra line or a leaked value would fail.
        EXPECT_EQ(output.text(), each.lines) << each.name;
    }
}
