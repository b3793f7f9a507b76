#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarSplitView.h"
#include "app/ViewController.h"
#include "core/Business/FileSystemEventManager.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/StandardOutputCapture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSplitter>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

namespace {

// Where each line begins in `text`, -1 when it is not there.
qsizetype lineAt(const QString &text, const char *start) {
    const QString line = QString::fromUtf8(start);
    if (text.startsWith(line))
        return 0;
    const qsizetype at = text.indexOf(u'\n' + line);
    return at < 0 ? -1 : at + 1;
}

int firstPane(const QSplitter *splitter) {
    return splitter->sizes().value(0);
}

} // namespace

// One process, one registry: the first start, then the next start of the window.
TEST(ViewControllerStartup, AFirstStartListsTheLibraryThenRunsTheStagesInOrder) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    NoteTestSupport::writeFile(root + QStringLiteral("/Ideas/Garden.md"), "# Garden\n\nTomatoes.\n");
    NoteTestSupport::writeFile(root + QStringLiteral("/Shopping.md"), "# Shopping\n\nMilk.\n");

    StandardOutputCapture output;
    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    ViewController *controller = ViewController::shared();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(AppDelegate::getEditTextViews(), QList<EditTextView *>{controller->editor.data()});

    QString whenListed;
    bool finished = false;
    QObject::connect(controller, &ViewController::firstListApplied, [&] { whenListed = output.text(); });
    QObject::connect(controller, &ViewController::backgroundStagesFinished, [&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }));

    // The stages begin only once the first list is on screen, and log in order.
    EXPECT_EQ(lineAt(whenListed, "0. "), -1) << whenListed.toStdString();
    const QString log = output.text();
    const qsizetype zero = lineAt(log, "0. Projects diff loading finished in ");
    const qsizetype one = lineAt(log, "1. Notes diff loading finished in ");
    const qsizetype two = lineAt(log, "2. Tags loading finished in ");
    const qsizetype three = lineAt(log, "3. Notes attributes cache for ");
    EXPECT_GE(zero, 0) << log.toStdString();
    EXPECT_LT(zero, one);
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    EXPECT_FALSE(UserDefaultsManagement::showWelcome());

    // The welcome notes were copied and their first one is selected, shown as preview.
    Storage &storage = Storage::shared();
    EXPECT_EQ(storage.welcomeNote, nullptr);
    EXPECT_TRUE(waitUntil([&] { return controller->notesTableView->getSelectedNotes().has_value(); }));
    const auto selected = controller->notesTableView->getSelectedNotes();
    ASSERT_TRUE(selected && selected->size() == 1);
    EXPECT_EQ(selected->first()->getName(), QStringLiteral("1. Introduction"));
    EXPECT_TRUE(selected->first()->previewState());
    EXPECT_GT(controller->notesTableView->countNotes(), 1);

    // The first start's size: 1200 wide, the sidebar 200 and the list 300.
    MainWindow *window = MainWindowController::shared();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width(), 1200);
    EXPECT_EQ(firstPane(controller->sidebarSplitView), 200);
    EXPECT_EQ(firstPane(controller->splitView), 300);
    EXPECT_FALSE(UserDefaultsManagement::isFirstLaunch());
    // Pages take the main editor's margin.
    EXPECT_EQ(PreviewPage::mainEditorInset(), std::optional<double>(UserDefaultsManagement::marginSize()));

    // Loading again changes nothing.
    const FileSystemEventManager *watcher = controller->fsManager.get();
    const qsizetype rows = controller->notesTableView->countNotes();
    controller->viewDidLoad();
    AppTestSupport::idleFor(200);
    EXPECT_EQ(controller->fsManager.get(), watcher);
    EXPECT_EQ(controller->notesTableView->countNotes(), rows);
    EXPECT_EQ(output.text().count(QStringLiteral("0. Projects diff loading")), 1);

    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(window->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/main-window.png")));
}

TEST(ViewControllerStartup, TheNextWindowKeepsItsFrameAndUsesASavedOriginOnce) {
    ASSERT_EQ(AppDelegate::mainWindowController, nullptr);
    UserDefaultsManagement::setLastScreenX(40);
    UserDefaultsManagement::setLastScreenY(30);
    {
        MainWindowController next;
        next.showWindow();
        MainWindow *window = next.window();
        EXPECT_EQ(window->width(), 1200);
        EXPECT_EQ(window->pos(), QPoint(40, 30));
        EXPECT_FALSE(UserDefaultsManagement::lastScreenX());
        EXPECT_FALSE(UserDefaultsManagement::lastScreenY());

        // Only once: the next appearance leaves the window where it is.
        window->move(100, 90);
        window->hide();
        next.showWindow();
        EXPECT_EQ(window->pos(), QPoint(100, 90));
        EXPECT_EQ(firstPane(next.viewController()->sidebarSplitView), 200);
        waitUntil([&] { return next.viewController()->notesTableView->countNotes() > 0; });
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
        StandardOutputCapture output;
        controller.loadBookmarks(each.data);
        EXPECT_EQ(output.text(), each.lines) << each.name;
    }
}
