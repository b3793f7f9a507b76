#include "app/AppDelegate.h"
#include "app/Helpers/WindowFrame.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarSplitView.h"
#include "core/Business/FileSystemEventManager.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/StandardOutputCapture.h"

#include <QDir>
#include <QScreen>
#include <QSplitter>

#include <gtest/gtest.h>

using AppTestSupport::hostOf;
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

// The first start of the app in a process, alone in its binary: any window made before would
// have had it.
TEST(ViewControllerFirstStart, ListsTheLibraryThenRunsTheStagesInOrder) {
    const QString root = QDir::homePath() + QStringLiteral("/Documents/Quirnel");
    NoteTestSupport::writeFile(root + QStringLiteral("/Ideas/Garden.md"), "# Garden\n\nTomatoes.\n");
    NoteTestSupport::writeFile(root + QStringLiteral("/Shopping.md"), "# Shopping\n\nMilk.\n");

    StandardOutputCapture output;
    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    ASSERT_NE(EditorViewController::mainViewController().get(), nullptr);
    ViewController &controller = AppTestSupport::mainViewController();
    const MainWindowWidgets &widgets = hostOf<MainWindowWidgets>(controller);
    EXPECT_EQ(AppDelegate::getEditTextViews(), QList<EditTextView *>{widgets.mainEditor()});

    QString whenListed;
    bool finished = false;
    const QObject context;
    AppTestSupport::onFirstListApplied(controller, &context, [&] { whenListed = output.text(); });
    AppTestSupport::onBackgroundStagesFinished(controller, &context, [&] { finished = true; });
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
    EXPECT_TRUE(waitUntil([&] { return widgets.noteListView()->getSelectedNotes().has_value(); }));
    const auto selected = widgets.noteListView()->getSelectedNotes();
    ASSERT_TRUE(selected && selected->size() == 1);
    EXPECT_EQ(selected->first()->getName(), QStringLiteral("1. Introduction"));
    EXPECT_TRUE(selected->first()->previewState());
    EXPECT_GT(widgets.noteListView()->countNotes(), 1);

    // The first start's size: 1200 wide where the screen has the room (this one is narrower; the
    // window keeps to it, title bar and borders included), the sidebar 200 and the list 300.
    MainWindow *window = MainWindowController::shared();
    ASSERT_NE(window, nullptr);
    const QRect room = window->screen()->availableGeometry();
    const QMargins frame = WindowFrame::margins(*window);
    EXPECT_EQ(window->width(), std::min(1200, room.width() - frame.left() - frame.right()));
    EXPECT_TRUE(room.contains(window->frameGeometry())) << window->frameGeometry().x() << "," << window->frameGeometry().y();
    EXPECT_EQ(firstPane(widgets.sidebarSplit()), 200);
    EXPECT_EQ(firstPane(widgets.editorSplit()), 300);
    EXPECT_FALSE(UserDefaultsManagement::isFirstLaunch());
    // Pages take the main editor's margin.
    EXPECT_EQ(PreviewPage::mainEditorInset(), std::optional<double>(UserDefaultsManagement::marginSize()));

    // Loading again changes nothing.
    const FileSystemEventManager *watcher = AppTestSupport::fileWatcher(controller);
    const qsizetype rows = widgets.noteListView()->countNotes();
    AppTestSupport::viewDidLoad(controller);
    AppTestSupport::idleFor(200);
    EXPECT_EQ(AppTestSupport::fileWatcher(controller), watcher);
    EXPECT_EQ(widgets.noteListView()->countNotes(), rows);
    EXPECT_EQ(output.text().count(QStringLiteral("0. Projects diff loading")), 1);

    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(window->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/main-window.png")));
}
