/*
 * Drives the tray icon of one running app by emitting its activation signal, and checks which
 * windows show, where the focus goes and what the menu commands do. A plain click toggles between
 * hiding the app and bringing it forward, while a context click builds a menu that is dropped once
 * it closes. The tests share the app and its windows, so SetUp first brings the main window to the
 * front. Menu items are picked by position, which ties several tests to the order checked in the
 * menu test.
 */
#include "app/AppDelegate.h"
#include "app/Helpers/ApplicationVisibility.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/View/SearchTextField.h"
#include "app/View/EditTextView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using AppTestSupport::waitUntil;

namespace {

// One running app for the whole file, as the tray icon serves one app.
class StatusMenu : public ::testing::Test {
protected:
    // The note is on disk before the launch so that the first load finds it. Waiting for the
    // background stages keeps late launch work from running into the first test.
    static void SetUpTestSuite() {
        NoteTestSupport::writeFile(QDir::homePath() + QStringLiteral("/Documents/Quirnel/Shopping.md"), "# Shopping\n\nMilk.\n");
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationWillFinishLaunching();
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
        bool finished = false;
        // Declared after "finished" and so destroyed before it: the callback writes to that local
        // by reference and is tied to this object.
        const QObject context;
        AppTestSupport::onBackgroundStagesFinished(AppTestSupport::mainViewController(), &context, [&] { finished = true; });
        ASSERT_TRUE(waitUntil([&] { return finished; }));
    }

    static void TearDownTestSuite() { delegate.reset(); }

    // Each test starts with the app in front.
    void SetUp() override {
        // What the last test's windows still have on their way comes first.
        ASSERT_TRUE(AppTestSupport::nextTurnsRan());
        // The last test may have left the app hidden or the main window hidden or minimised, so
        // all of these are undone before the window is activated.
        ApplicationVisibility::unhide();
        main()->showNormal();
        main()->activateWindow();
        // Also after a closed window of the last test, which leaves none active here.
        QApplication::setActiveWindow(main());
        // What a click does depends on whether the app is in front, so a test must not start
        // before that is settled.
        ASSERT_TRUE(waitUntil([] {
            return QGuiApplication::applicationState() == Qt::ApplicationActive && QApplication::activeWindow() == main();
        }));
    }

    static MainWindow *main() { return MainWindowController::shared(); }
    static SearchTextField *search() { return AppTestSupport::hostOf<MainWindowWidgets>(AppTestSupport::mainViewController()).searchTextField(); }
    // Emits the icon's own signal, so no real tray or mouse is needed.
    static void click(QSystemTrayIcon::ActivationReason reason) { emit delegate->statusItem->activated(reason); }

    static std::unique_ptr<AppDelegate> delegate;
};

std::unique_ptr<AppDelegate> StatusMenu::delegate;

} // namespace

TEST_F(StatusMenu, ALeftClickHidesTheAppInFrontAndTheNextShowsItWithTheSearchFieldFocused) {
    ASSERT_NE(delegate->statusItem, nullptr);
    // A second top-level window, because hiding and showing has to cover the whole app and not
    // just the main window.
    QWidget noteWindow;
    noteWindow.show();

    click(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(main()->isVisible());
    EXPECT_FALSE(noteWindow.isVisible());
    EXPECT_TRUE(ApplicationVisibility::isHidden());

    click(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(ApplicationVisibility::isHidden());
    EXPECT_TRUE(main()->isVisible());
    EXPECT_TRUE(noteWindow.isVisible());
    // The focus may arrive in a later turn of the event loop, so it is polled, while visibility is
    // checked at once.
    EXPECT_TRUE(waitUntil([] { return QApplication::focusWidget() == search(); }));
}

TEST_F(StatusMenu, ALeftClickWhileTheMainWindowIsMinimisedBringsItForward) {
    main()->showMinimized();
    ASSERT_TRUE(main()->isMinimized());

    // A minimised window does not count as the app in front, so this click has to restore it and
    // not hide the app.
    click(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(ApplicationVisibility::isHidden());
    EXPECT_TRUE(main()->isVisible());
    EXPECT_FALSE(main()->isMinimized());
    EXPECT_TRUE(waitUntil([] { return QApplication::focusWidget() == search(); }));
}

TEST_F(StatusMenu, TheMenuIsMadeForEachContextClickAndALeftClickTogglesAfterItClosed) {
    click(QSystemTrayIcon::Context);
    // QPointer turns null when the menu is deleted, which is checked further down.
    QPointer<QMenu> menu = delegate->statusMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu && menu->isVisible(); }));

    // An empty title stands for a separator, which also has no text and no shortcut, so the same
    // three checks fit all entries.
    struct Item {
        const char *title;
        QKeySequence keys;
    };
    const Item expected[] = {
        {"New Note", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"New Note in New Window", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"", {}},
        {"Search and create", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"Settings", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"Lock All Encrypted", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
        {"", {}},
        {"Quit Quirnel", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    const QList<QAction *> items = menu->actions();
    // Stops on a different count, since the loop uses one index for both lists.
    ASSERT_EQ(items.size(), std::size(expected));
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(items.at(i)->isSeparator(), *expected[i].title == '\0');
        EXPECT_EQ(items.at(i)->text(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(items.at(i)->shortcut(), expected[i].keys);
    }
    EXPECT_EQ(items.at(3)->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+L"));

    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(menu->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/tray-menu.png")));

    // Closed, the menu is dropped; the next one is new.
    menu->hide();
    // The delegate lets go of the menu at once, but the object itself is deleted later, hence the
    // polling on the next line.
    EXPECT_EQ(delegate->statusMenu(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return menu.isNull(); }));

    // The click below hides the app only if it is in front, and the closed menu may have taken the
    // activation with it.
    main()->activateWindow();
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(ApplicationVisibility::isHidden());
    click(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(main()->isVisible());
}

TEST_F(StatusMenu, SearchAndCreateWhileHiddenShowsTheWindowWithTheSearchFieldFocused) {
    ApplicationVisibility::hide();
    ASSERT_FALSE(main()->isVisible());

    click(QSystemTrayIcon::Context);
    const QPointer<QMenu> menu = delegate->statusMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu && menu->isVisible(); }));
    // Position 3 is "Search and create", counting the separator at position 2.
    menu->actions().at(3)->trigger();
    menu->hide();

    EXPECT_FALSE(ApplicationVisibility::isHidden());
    EXPECT_TRUE(main()->isVisible());
    EXPECT_TRUE(waitUntil([] { return QApplication::focusWidget() == search(); }));
}

TEST_F(StatusMenu, AReopenRaisesTheVisibleWindowsOrElseBringsTheMainWindowBack) {
    // Hides the main window alone, not the app, so a reopen finds one visible window and leaves
    // the main window hidden. The inner scope then destroys that window, so the next reopen finds
    // none.
    main()->hide();
    {
        QWidget noteWindow;
        noteWindow.show();
        delegate->anotherLaunch({});
        EXPECT_FALSE(main()->isVisible());
        EXPECT_TRUE(noteWindow.isVisible());
    }

    delegate->anotherLaunch({});
    EXPECT_TRUE(main()->isVisible());

    // A hidden app shows again as it was.
    ApplicationVisibility::hide();
    delegate->anotherLaunch({});
    EXPECT_FALSE(ApplicationVisibility::isHidden());
    EXPECT_TRUE(main()->isVisible());
}

TEST_F(StatusMenu, OpeningTheSettingsWindowTwiceShowsTheSameWindow) {
    // An ASSERT in here leaves just the lambda, so the test checks the controller again after
    // calling it.
    const auto chooseSettings = [] {
        click(QSystemTrayIcon::Context);
        // Chosen before it pops up: the window's showing may close a menu that is open.
        QMenu *menu = delegate->statusMenu();
        ASSERT_NE(menu, nullptr);
        QAction *item = menu->actions().at(4);
        ASSERT_EQ(item->text(), QStringLiteral("Settings"));
        item->trigger();
        menu->hide();
    };

    chooseSettings();
    // Kept as a plain pointer to compare with later: the second opening must reuse both the
    // controller and its window.
    PrefsWindowController *prefs = delegate->prefsWindowController.get();
    ASSERT_NE(prefs, nullptr);
    const QWidget *window = prefs->window();
    EXPECT_TRUE(window->isVisible());

    // Closed and with the app hidden, the second opening brings the same window back.
    prefs->window()->close();
    ApplicationVisibility::hide();
    chooseSettings();
    EXPECT_EQ(delegate->prefsWindowController.get(), prefs);
    EXPECT_EQ(prefs->window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(ApplicationVisibility::isHidden());
    EXPECT_TRUE(main()->isVisible());
    // Closed so that no extra visible window is left for the next test.
    prefs->window()->close();
}

TEST_F(StatusMenu, LockAllEncryptedLocksEveryUnlockedNote) {
    const std::shared_ptr<Note> listed =
        Storage::shared().getBy(QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Documents/Quirnel/Shopping.md")));
    ASSERT_NE(listed, nullptr);
    ASSERT_TRUE(listed->encrypt(QStringLiteral("horse")));
    // Encrypting leaves the note locked, so it is unlocked again to give the command something to
    // lock.
    ASSERT_TRUE(listed->unLock(QStringLiteral("horse")));

    // Builds the menu without a click or popup; menuDidClose at the end is its counterpart and
    // stands in for the closing.
    delegate->attachMenu();
    QAction *item = delegate->statusMenu()->actions().at(5);
    ASSERT_EQ(item->text(), QStringLiteral("Lock All Encrypted"));
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_FALSE(listed->isUnlocked());
    // Together with the line above: the note is locked again and still encrypted, not turned back
    // into a plain one.
    EXPECT_TRUE(listed->isEncryptedAndLocked());
    delegate->menuDidClose();
}

TEST_F(StatusMenu, TheNewNoteCommandsMakeANote) {
    ViewController *controller = &AppTestSupport::mainViewController();
    // The next id serves as a counter: it rises by one for a new note, so plus 1 and then plus 2
    // show that each command made exactly one.
    const int notes = Storage::shared().getNextId();
    main()->showMinimized();
    delegate->newNote();
    EXPECT_EQ(Storage::shared().getNextId(), notes + 1);
    // The note pointer is tested first because its URL is read right after it; the lookup then
    // shows that Storage knows the note.
    EXPECT_TRUE(AppTestSupport::hostOf<MainWindowWidgets>(*controller).mainEditor()->note && Storage::shared().getBy(AppTestSupport::hostOf<MainWindowWidgets>(*controller).mainEditor()->note->url()));
    EXPECT_FALSE(main()->isMinimized());

    // In a window of its own, leaving the main editor as it was.
    const std::shared_ptr<Note> shown = AppTestSupport::hostOf<MainWindowWidgets>(*controller).mainEditor()->note;
    // Counted relative to the windows already open, so ones left from before do not matter.
    const qsizetype windows = AppDelegate::noteWindows.size();
    delegate->createInNewWindow();
    EXPECT_EQ(Storage::shared().getNextId(), notes + 2);
    ASSERT_TRUE(waitUntil([&] { return AppDelegate::noteWindows.size() == windows + 1; }));
    EditorViewController *window = AppDelegate::noteWindows.last();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->getCurrentNote(), shown);
    EXPECT_EQ(AppTestSupport::hostOf<MainWindowWidgets>(*controller).mainEditor()->note, shown);
    // The window belongs to the running app and would otherwise stay open after the test.
    window->view()->window()->close();
}
