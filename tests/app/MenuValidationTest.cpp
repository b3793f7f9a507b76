/*
 * Checks the menu rules twice: first as a plain decision over a context filled by hand, then on
 * real menus and a running main window. A table of cases runs one item each through the decision,
 * and a small menu bar without a main window shows which items validation touches at all. The
 * tests on the window change a setting, the key window or the editor, announce that a menu is
 * about to open, and look at the resulting items. Those tests share one window and the stored
 * settings, so they restore what they change.
 */
#include "app/EditorMenuRules.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/MenuContext.h"
#include "app/MenuValidation.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using AppTestSupport::waitUntil;
using Verdict = EditorMenuRules::Verdict;

namespace {

// The state most cases start from: the main window is there, has the focus and shows a note as
// text. The other fields keep the defaults of MenuContext, and rows of the table count on them,
// such as the sort key and the font size.
MenuContext ready() {
    MenuContext context;
    context.hasMainWindow = true;
    context.keyWindow = MenuContext::Window::main;
    context.keyEditorShowsNote = true;
    return context;
}

// One row of the table: the change is applied to a fresh context, the decision is made for the
// menu, item and tag, and the verdict goes to the expectation.
struct Case {
    // Shown with a failure, as the rows share the same few checks and couldn't be told apart by
    // line.
    const char *what;
    const char *menu;
    const char *item;
    // Tells items apart that have no identifier of their own, as in the sidebar's submenu;
    // elsewhere it is mostly 0.
    int tag;
    std::function<void(MenuContext &)> change;
    std::function<void(const Verdict &)> expect;
};

// Strict on purpose: besides the enabled state, the verdict must ask for nothing else. A rule that
// starts to set a title, an icon, modifiers or a check mark fails the rows that use this.
void enabled(const Verdict &verdict, bool on) {
    EXPECT_EQ(verdict.enabled, on);
    EXPECT_FALSE(verdict.checked);
    EXPECT_FALSE(verdict.title);
    EXPECT_FALSE(verdict.icon);
    EXPECT_FALSE(verdict.modifiers);
    EXPECT_EQ(verdict.delegate, EditorMenuRules::Delegate::none);
}

// For rows that test the ready state as it is.
const auto nothing = [](MenuContext &) {};
const auto isOn = [](const Verdict &verdict) { enabled(verdict, true); };
const auto isOff = [](const Verdict &verdict) { enabled(verdict, false); };

} // namespace

TEST(EditorMenuRules, DecideEachMenuByItsIdentifier) {
    // Builds a check and hands it back. The inner function copies its argument, because it runs
    // long after this call has returned.
    const auto checked = [](bool on) {
        return [on](const Verdict &verdict) {
            EXPECT_TRUE(verdict.enabled);
            EXPECT_EQ(verdict.checked, on);
        };
    };
    // The current key is checked with its direction's arrow; the others are neither.
    const auto sortItem = [](bool current, const char *icon) {
        // Keeps the bare pointer to the icon's name, which is fine for string literals: they live
        // as long as the program.
        return [current, icon](const Verdict &verdict) {
            EXPECT_TRUE(verdict.enabled);
            EXPECT_EQ(verdict.checked, current);
            EXPECT_EQ(verdict.icon, QString::fromLatin1(icon));
        };
    };
    const auto titled = [](const char *title) {
        return [title](const Verdict &verdict) {
            EXPECT_TRUE(verdict.enabled);
            EXPECT_EQ(verdict.title, QString::fromUtf8(title));
        };
    };
    // Looks at the target alone. These menus are decided by rules of their own, so the rest of the
    // verdict says nothing here.
    const auto delegated = [](EditorMenuRules::Delegate to) {
        return [to](const Verdict &verdict) { EXPECT_EQ(verdict.delegate, to); };
    };
    // True means descending, which the rows expect as the arrow "go-down"; false gives "go-up".
    const auto byTitle = [](bool down) {
        return [down](MenuContext &context) {
            context.sortBy = SortBy::title;
            context.sortDirection = down;
        };
    };
    // The position counts from zero. With three entries, position 2 is the last, so back is
    // possible and forward is not; position 0 is the reverse. With no entries neither is possible.
    const auto history = [](qsizetype position, qsizetype count) {
        return [position, count](MenuContext &context) {
            context.historyPosition = position;
            context.historyCount = count;
        };
    };
    // Replaces the whole context, so the key window and the note set by the ready state are gone
    // as well.
    const auto noMain = [](MenuContext &context) { context = MenuContext(); };

    // The rows don't depend on each other or on their order. For example, "actual size at 15" sets
    // the font size to 15 and expects the item enabled, while the same item without a change, at
    // 14, has to be disabled.
    const Case cases[] = {
        {"no main window: find", "findMenu", "findMenu.find", 0, noMain, isOff},
        {"no main window: view", "viewMenu", "view.toggleSidebar", 0, noMain, isOff},
        {"no main window: empty bin", "quirnelMenu", "quirnel.emptyBin", 0, noMain, isOff},
        {"no main window: file", "fileMenu", "fileMenu.new", 0, noMain, isOff},
        {"no main window: unknown menu", "helpMenu", "helpMenu.help", 0, noMain, isOff},
        {"no main window: no menu", "", "x", 0, noMain, isOff},
        {"no menu identifier", "", "findMenu.find", 0, nothing, isOn},
        {"empty bin", "quirnelMenu", "quirnel.emptyBin", 0, nothing,
         [](const Verdict &verdict) {
             // This item gets more than an enabled state, so it is checked field by field instead
             // of with the strict check.
             EXPECT_TRUE(verdict.enabled);
             EXPECT_EQ(verdict.modifiers, Qt::ControlModifier | Qt::ShiftModifier);
             EXPECT_EQ(verdict.title, QStringLiteral("Empty Bin"));
         }},
        {"empty bin with focus in the editor on select", "quirnelMenu", "quirnel.emptyBin", 0,
         [](MenuContext &context) { context.focusInEditorOnNoteSelect = true; },
         [](const Verdict &verdict) {
             // With this setting the shortcut needs one more key, Alt. Nothing else in the verdict
             // is compared here.
             EXPECT_EQ(verdict.modifiers, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
         }},
        {"other app item", "quirnelMenu", "quirnelMenu.about", 0, nothing, isOn},
        {"find, text", "findMenu", "findMenu.find", 0, nothing, isOn},
        {"replace, text", "findMenu", "findMenu.findAndReplace", 0, nothing, isOn},
        {"next, text", "findMenu", "findMenu.next", 0, nothing, isOn},
        {"previous, text", "findMenu", "findMenu.prev", 0, nothing, isOn},
        {"selection, text", "findMenu", "findMenu.selectionToFind", 0, nothing, isOn},
        {"unknown find item", "findMenu", "findMenu.other", 0, nothing, isOff},
        {"find item without identifier", "findMenu", "", 0, nothing, isOff},
        {"find, page", "findMenu", "findMenu.find", 0, [](MenuContext &context) { context.keyEditorShowsPage = true; }, isOn},
        {"replace, page", "findMenu", "findMenu.findAndReplace", 0,
         [](MenuContext &context) { context.keyEditorShowsPage = true; }, isOff},
        {"find, note window", "findMenu", "findMenu.next", 0,
         [](MenuContext &context) { context.keyWindow = MenuContext::Window::note; }, isOn},
        {"find, settings window key", "findMenu", "findMenu.find", 0,
         [](MenuContext &context) { context.keyWindow = MenuContext::Window::other; }, isOff},
        {"find, no key window", "findMenu", "findMenu.find", 0,
         [](MenuContext &context) { context.keyWindow = MenuContext::Window::none; }, isOff},
        {"find, no note", "findMenu", "findMenu.find", 0, [](MenuContext &context) { context.keyEditorShowsNote = false; },
         isOff},
        {"sort by title, down: title", "viewSortBy", "SB.title", 3, byTitle(true), sortItem(true, "go-down")},
        {"sort by title, down: modified", "viewSortBy", "SB.modificationDate", 1, byTitle(true), sortItem(false, "")},
        {"sort by title, down: created", "viewSortBy", "SB.creationDate", 2, byTitle(true), sortItem(false, "")},
        {"sort by title, down: none", "viewSortBy", "SB.none", 0, byTitle(true), sortItem(false, "")},
        {"sort by title, up", "viewSortBy", "SB.title", 3, byTitle(false), sortItem(true, "go-up")},
        {"sort by modification date", "viewSortBy", "SB.modificationDate", 1, nothing, sortItem(true, "go-down")},
        {"no order: checked without a direction", "viewSortBy", "SB.none", 0,
         [](MenuContext &context) { context.sortBy = SortBy::none; }, sortItem(true, "")},
        {"sort item of another tag", "viewSortBy", "SB.other", 7, nothing, isOn},
        {"inbox hidden", "showInSidebar", "", 1, [](MenuContext &context) { context.sidebarVisibilityInbox = false; },
         checked(false)},
        {"notes", "showInSidebar", "", 2, nothing, checked(true)},
        {"todo hidden", "showInSidebar", "", 3, [](MenuContext &context) { context.sidebarVisibilityTodo = false; },
         checked(false)},
        {"tag 4 untouched", "showInSidebar", "", 4, nothing, isOn},
        {"trash hidden", "showInSidebar", "", 5, [](MenuContext &context) { context.sidebarVisibilityTrash = false; },
         checked(false)},
        {"untagged", "showInSidebar", "", 6, nothing, checked(true)},
        {"mathjax off", "viewMenu", "previewMathJax", 0, nothing, checked(false)},
        {"mathjax on", "viewMenu", "previewMathJax", 0, [](MenuContext &context) { context.mathJaxPreview = true; },
         checked(true)},
        {"preview, the text shown", "viewMenu", "viewMenu.togglePreview", 0, nothing, checked(false)},
        {"preview, the page shown", "viewMenu", "viewMenu.togglePreview", 0,
         [](MenuContext &context) { context.keyEditorShowsPage = true; }, checked(true)},
        {"preview, no note", "viewMenu", "viewMenu.togglePreview", 0,
         [](MenuContext &context) { context.keyEditorShowsNote = false; },
         [](const Verdict &verdict) { EXPECT_FALSE(verdict.enabled); }},
        {"actual size at 14", "viewMenu", "viewMenu.actualSize", 0, nothing, isOff},
        {"actual size at 15", "viewMenu", "viewMenu.actualSize", 0, [](MenuContext &context) { context.fontSize = 15; }, isOn},
        {"actual size at 13", "viewMenu", "viewMenu.actualSize", 0, [](MenuContext &context) { context.fontSize = 13; }, isOn},
        {"back at the last of three", "viewMenu", "viewMenu.historyBack", 0, history(2, 3), isOn},
        {"forward at the last of three", "viewMenu", "viewMenu.historyForward", 0, history(2, 3), isOff},
        {"back at the first", "viewMenu", "viewMenu.historyBack", 0, history(0, 3), isOff},
        {"forward at the first", "viewMenu", "viewMenu.historyForward", 0, history(0, 3), isOn},
        {"back, empty history", "viewMenu", "viewMenu.historyBack", 0, history(0, 0), isOff},
        {"forward, empty history", "viewMenu", "viewMenu.historyForward", 0, history(0, 0), isOff},
        {"note list shown", "viewMenu", "view.toggleNoteList", 0, nothing, titled("Hide Note List")},
        {"note list hidden", "viewMenu", "view.toggleNoteList", 0, [](MenuContext &context) { context.noteListVisible = false; },
         titled("Show Note List")},
        {"sidebar shown", "viewMenu", "view.toggleSidebar", 0, nothing, titled("Hide Sidebar")},
        {"sidebar collapsed", "viewMenu", "view.toggleSidebar", 0, [](MenuContext &context) { context.sidebarVisible = false; },
         titled("Show Sidebar")},
        {"other view item", "viewMenu", "viewMenu.zoomIn", 0, nothing, isOn},
        {"view item without identifier", "viewMenu", "", 0, [](MenuContext &context) { context.fontSize = 14; }, isOn},
        {"unknown menu", "helpMenu", "helpMenu.help", 0, nothing, isOn},
        {"file menu", "fileMenu", "fileMenu.new", 0, nothing, delegated(EditorMenuRules::Delegate::fileMenu)},
        {"share menu", "shareMenu", "shareMenu.copyURL", 0, nothing, delegated(EditorMenuRules::Delegate::shareMenu)},
        {"library menu", "folderMenu", "folderMenu.new", 0, nothing, delegated(EditorMenuRules::Delegate::libraryMenu)},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // Made anew for each row, so a change can't leak into the next one.
        MenuContext context = ready();
        test.change(context);
        test.expect(EditorMenuRules::decide(QString::fromLatin1(test.menu), QString::fromLatin1(test.item), test.tag, context));
    }
}

TEST(EditorMenuRules, OnlyTheEditorsItemsOfTheApplicationMenuAreValidated) {
    // This question comes before the decision: it tells whether an item is validated at all, not
    // what becomes of it. In the application menu the answer depends on the item, so emptying the
    // bin is included and quitting is not.
    EXPECT_TRUE(EditorMenuRules::validates(QStringLiteral("quirnelMenu"), QStringLiteral("quirnel.emptyBin")));
    EXPECT_FALSE(EditorMenuRules::validates(QStringLiteral("quirnelMenu"), QStringLiteral("quirnelMenu.quit")));
    EXPECT_FALSE(EditorMenuRules::validates(QStringLiteral("editMenu"), QStringLiteral("editMenu.undo")));
    // Here the menu alone settles it; an item without an identifier is included too.
    EXPECT_TRUE(EditorMenuRules::validates(QStringLiteral("viewSortBy"), QString()));
    EXPECT_TRUE(EditorMenuRules::validates(QStringLiteral("fileMenu"), QStringLiteral("fileMenu.new")));
}

// A menu bar of the menus the rules name, with a few of their items.
struct MinimalMenus {
    // Has to stay the first member. Members are initialised in the order they are declared, and
    // each initialiser below uses the bar or a menu made before it.
    QMenuBar bar;
    QMenu *app = menu(bar.addMenu(QStringLiteral("App")), "quirnelMenu");
    QAction *emptyBin = item(app, "quirnel.emptyBin", QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    QAction *about = item(app, "quirnelMenu.about");
    QMenu *edit = menu(bar.addMenu(QStringLiteral("Edit")), "editMenu");
    QAction *undo = item(edit, "editMenu.undo");
    QMenu *view = menu(bar.addMenu(QStringLiteral("View")), "viewMenu");
    QAction *actualSize = item(view, "viewMenu.actualSize", QKeySequence(Qt::CTRL | Qt::Key_0));
    QAction *toggleSidebar = item(view, "view.toggleSidebar");
    // Hangs below the View menu, not on the bar, so validation has to reach nested menus as well.
    QMenu *sidebar = menu(view->addMenu(QStringLiteral("Show in Sidebar")), "showInSidebar");
    // Has a tag but no object name, like the items of this submenu in the table above.
    QAction *inbox = tagged(sidebar, 1);
    QAction *tag4 = tagged(sidebar, 4);

    // Gives the menu its identifier and returns it, so that creating and naming fit into one
    // member initialiser.
    static QMenu *menu(QMenu *menu, const char *identifier) {
        menu->setObjectName(QString::fromLatin1(identifier));
        return menu;
    }
    static QAction *item(QMenu *menu, const char *identifier, const QKeySequence &shortcut = {}) {
        // The identifier doubles as the visible text, so a test can tell whether validation has
        // put another title in its place.
        QAction *action = menu->addAction(QString::fromLatin1(identifier));
        action->setObjectName(QString::fromLatin1(identifier));
        action->setShortcut(shortcut);
        return action;
    }
    static QAction *tagged(QMenu *menu, int tag) {
        QAction *action = menu->addAction(QString::number(tag));
        // The rules get the number from this dynamic property; the visible text merely repeats it.
        action->setProperty("tag", tag);
        return action;
    }
};

TEST(MenuValidation, BeforeTheMainWindowEveryEditorItemIsDisabled) {
    // The whole test rests on this, so it stops here if a window from another test is still
    // registered.
    ASSERT_EQ(AppDelegate::mainWindowController, nullptr);
    MinimalMenus menus;
    // Checked beforehand so that a cleared check mark would show: the item has to end up disabled
    // and still checked.
    menus.tag4->setCheckable(true);
    menus.tag4->setChecked(true);
    new MenuValidation(&menus.bar);
    // Sends the signal a menu gives just before it opens. Validation hangs on that signal, so no
    // menu needs to be shown.
    for (QMenu *menu : {menus.app, menus.view, menus.sidebar})
        emit menu->aboutToShow();
    for (QAction *item : {menus.emptyBin, menus.actualSize, menus.toggleSidebar, menus.inbox, menus.tag4})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    // Items others own are theirs to enable.
    EXPECT_TRUE(menus.about->isEnabled());
    EXPECT_TRUE(menus.undo->isEnabled());
    // The text is still the one given at creation: without a main window the item is disabled but
    // not retitled.
    EXPECT_EQ(menus.toggleSidebar->text(), QStringLiteral("view.toggleSidebar"));
    EXPECT_TRUE(menus.tag4->isChecked());
}

TEST(MenuValidation, AnItemOutsideAMenuIsLeftAsItIs) {
    // Carries the name of a find item but sits in no menu. The menu's identifier picks the rule,
    // so the name alone must not bring in the find rules.
    QAction loose(QStringLiteral("Loose"));
    loose.setObjectName(QStringLiteral("findMenu.find"));
    QMenu unnamed;
    QAction *inUnnamed = unnamed.addAction(QStringLiteral("Unnamed"));
    // Without the main window even these are refused.
    EXPECT_FALSE(EditorViewController::validateMenuItem(&loose));
    MenuContext context = ready();
    // With a main window in the context, an item without a known menu is allowed, the same outcome
    // as the table's row without a menu identifier.
    EXPECT_TRUE(EditorViewController::validateMenuItem(&loose, context));
    EXPECT_TRUE(EditorViewController::validateMenuItem(inUnnamed, context));
    EXPECT_EQ(loose.text(), QStringLiteral("Loose"));
    // A null item is accepted as input and refused, even in a context where others are allowed.
    EXPECT_FALSE(EditorViewController::validateMenuItem(nullptr, context));
}

// Adds helpers to the shared window for finding items by name, giving a window the focus and
// opening a note. The helpers assert, but a failure in them ends just the helper, not the test
// that called it.
class MenuValidationWindow : public MainWindowSuite {
protected:
    static QMainWindow &window() { return *s_window->window(); }
    // Null when the name or the type doesn't match, so tests assert on the result where a clear
    // message matters.
    template <typename T> static T *find(const char *name) { return window().findChild<T *>(QString::fromLatin1(name)); }
    // Activation may take a while to arrive, and the find rules depend on which window is active;
    // going on too early would judge the menu by the window before.
    static void makeKey(QWidget *key) {
        key->show();
        key->activateWindow();
        QApplication::setActiveWindow(key);
        ASSERT_TRUE(waitUntil([key] { return QApplication::activeWindow() == key; }));
    }
    // Needs a list with at least one row. The wait is for the editor, because the rules ask
    // whether it shows a note, not whether a row is selected.
    static void selectFirstNote() {
        NotesTableView &list = *AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView();
        list.setFocus();
        list.selectRow(0);
        ASSERT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->note != nullptr; }));
    }

    // The View menu and its Sort by submenu as they open, side by side in one picture.
    static void shootViewMenu() {
        // With the window active and a note open, the items are pictured in their usual state and
        // not greyed out.
        makeKey(&window());
        selectFirstNote();
        QList<QImage> shots;
        // One menu is open at a time: each is shown, grabbed while visible and closed before the
        // next one.
        for (const char *name : {"viewMenu", "viewSortBy"}) {
            auto *menu = find<QMenu>(name);
            menu->popup(window().window()->mapToGlobal(QPoint(40, 40)));
            EXPECT_TRUE(waitUntil([menu] { return menu->isVisible(); }, 2000));
            shots.append(menu->grab().toImage());
            menu->close();
        }
        // Eight pixels separate the two pictures, and the taller one sets the height: 200 by 300
        // next to 120 by 180 gives 328 by 300.
        QImage both(shots[0].width() + shots[1].width() + 8, std::max(shots[0].height(), shots[1].height()),
                    QImage::Format_ARGB32);
        // A new image has undefined contents, so the gap and the space below the shorter menu need
        // a colour.
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawImage(0, 0, shots[0]);
        painter.drawImage(shots[0].width() + 8, 0, shots[1]);
        // Ends painting before the image is saved and before it is destroyed, since a painter must
        // not outlive its target.
        painter.end();
        QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
        EXPECT_TRUE(both.save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/view-menu.png")));
    }

};

TEST_F(MenuValidationWindow, SortByShowsTheCurrentKeyCheckedWithItsDirectionBeforeAndAfterAChoice) {
    // Key and direction are stored settings, so both are fixed first instead of trusting what an
    // earlier test left.
    UserDefaultsManagement::setSort(SortBy::title);
    UserDefaultsManagement::setSortDirection(true);
    auto *sortBy = find<QMenu>("viewSortBy");
    ASSERT_NE(sortBy, nullptr);
    // As the menu opens: the current key alone is checked and has an arrow drawn.
    const auto shows = [&](const char *current, const char *arrow) {
        // Each call refreshes the items first, so it sees the settings as they are now and not as
        // at the last opening.
        emit sortBy->aboutToShow();
        for (QAction *item : sortBy->actions()) {
            SCOPED_TRACE(item->objectName().toStdString() + " of " + current);
            const bool isCurrent = item->objectName() == QLatin1String(current);
            EXPECT_TRUE(item->isEnabled());
            EXPECT_EQ(item->isChecked(), isCurrent);
            EXPECT_EQ(item->property("iconName").toString(), isCurrent ? QString::fromLatin1(arrow) : QString());
            // The icon may be missing in two cases: the item isn't the current one, or the current
            // key has no arrow. For "SB.title" with "go-down" the right side is false, so an icon
            // has to be there.
            EXPECT_EQ(item->icon().isNull(), !isCurrent || !*arrow);
        }
    };
    shows("SB.title", "go-down");
    // The key chosen again turns the order round; another key keeps the direction.
    find<QAction>("SB.title")->trigger();
    // The direction began as descending, and choosing the current key a second time has reversed
    // it.
    EXPECT_FALSE(UserDefaultsManagement::sortDirection());
    shows("SB.title", "go-up");
    find<QAction>("SB.creationDate")->trigger();
    EXPECT_EQ(UserDefaultsManagement::sort(), SortBy::creationDate);
    // A new key takes over the check mark, and the arrow still points up, because the direction
    // was left alone.
    shows("SB.creationDate", "go-up");
    shootViewMenu();
    find<QAction>("SB.none")->trigger();
    // Being unsorted has no direction: the item is checked like any current key but shows no
    // arrow.
    shows("SB.none", "");
    // Settings outlast the test, so a fixed key and direction are set again for whatever runs
    // next.
    UserDefaultsManagement::setSort(SortBy::modificationDate);
    UserDefaultsManagement::setSortDirection(true);
}

TEST_F(MenuValidationWindow, FindItemsFollowTheKeyWindowAndItsPage) {
    // Both steps are needed for the first half: the find items require an active window and an
    // editor with a note in it.
    makeKey(&window());
    selectFirstNote();
    auto *findMenu = find<QMenu>("findMenu");
    QAction *findItem = find<QAction>("findMenu.find");
    QAction *replace = find<QAction>("findMenu.findAndReplace");
    emit findMenu->aboutToShow();
    EXPECT_TRUE(findItem->isEnabled());
    EXPECT_TRUE(replace->isEnabled());

    // The page stands in the editor's place: replacing has no text to work on.
    QWidget page;
    // An empty widget is enough, since the rules ask whether a page is there and not what it
    // shows.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->markdownView = &page;
    emit findMenu->aboutToShow();
    EXPECT_TRUE(findItem->isEnabled());
    EXPECT_FALSE(replace->isEnabled());
    // The page is a local of this test. The editor must drop the pointer before the widget is
    // destroyed, or it would be left pointing at nothing.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->markdownView = nullptr;

    // A second top-level window without an editor. While it is active, the find items have no text
    // or page to work on, although the main window still shows its note.
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Settings"));
    makeKey(&settings);
    emit findMenu->aboutToShow();
    for (QAction *item : findMenu->actions())
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    settings.close();
    // Gives the focus back, as later tests on this window expect it to be active.
    makeKey(&window());
}

TEST_F(MenuValidationWindow, AShortcutSeesTheSettingsOfTheMoment) {
    // The real actual-size item shows the state its shortcut is looked up with.
    auto *view = find<QMenu>("viewMenu");
    // An action shown in a menu need not be its child in Qt. If it belongs to another object this
    // finds nothing, and the loop below goes through the actions the menu shows.
    QAction *actualSize = view->findChild<QAction *>(QStringLiteral("viewMenu.actualSize"));
    if (!actualSize) {
        for (QAction *item : view->actions())
            if (item->objectName() == QStringLiteral("viewMenu.actualSize"))
                actualSize = item;
    }
    ASSERT_NE(actualSize, nullptr);
    // The key presses below send exactly this combination, so another shortcut would make the
    // counts meaningless.
    ASSERT_EQ(actualSize->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    int triggered = 0;
    // The connection is kept because the counter is a local: it has to be cut before the test
    // returns, while the window and its action live on.
    const QMetaObject::Connection counting =
        QObject::connect(actualSize, &QAction::triggered, [&triggered] { ++triggered; });
    makeKey(&window());
    selectFirstNote();

    // At the default size there is nothing to reset, which gives the disabled state the next steps
    // start from.
    UserDefaultsManagement::setFontSize(UserDefaultsManagement::DefaultFontSize);
    emit view->aboutToShow();
    EXPECT_FALSE(actualSize->isEnabled());
    // A setting changed since the menu last showed: the shortcut works at once.
    UserDefaultsManagement::setFontSize(17);
    // The menu isn't announced in between, so the item is still disabled from before. The key
    // press itself has to bring it up to date with size 17, or the shortcut would be swallowed.
    QTest::keyClick(AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(actualSize->isEnabled());
    // Exactly one trigger: the refresh must neither lose the key press nor send it twice.
    EXPECT_EQ(triggered, 1);
    // Now the other way round: the item was enabled by the last key press, and the next one has to
    // find it disabled again.
    UserDefaultsManagement::setFontSize(UserDefaultsManagement::DefaultFontSize);
    QTest::keyClick(AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_FALSE(actualSize->isEnabled());
    // Unchanged from before, so the second key press updated the item without triggering it.
    EXPECT_EQ(triggered, 1);
    QObject::disconnect(counting);
}
