/*
 * Builds the main window's menu bar from top to bottom and connects its items to the commands they
 * run. Menus appear in the order they are added, and later builders find the earlier menus by
 * object name, so the sequence of calls in build() matters. Most handlers look up their target,
 * the application delegate or the main window's controller, at the moment of the click and do
 * nothing when there is none. Once the menus are filled, a last pass widens the shortcuts to the
 * whole application and the menu validation is attached. The same walk over the items that have
 * keys lets another window borrow them.
 */
#include "app/MainMenu.h"

#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainMenuHost.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"
#include "app/MenuValidation.h"
#include "app/View/NotesTableView.h"
#include "app/View/TextFinderAction.h"
#include "app/View/EditTextView.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUndoGroup>

namespace {

// The name has to be in place before buildNoteCommands() runs: that one searches the bar for
// "fileMenu", "viewMenu", "folderMenu" and "shareMenu", and skips a menu it does not find.
QMenu *addMenu(QMenuBar &bar, const QString &title, const QString &identifier) {
    QMenu *menu = bar.addMenu(title);
    menu->setObjectName(identifier);
    return menu;
}

// The menu owns the action. The default, an empty shortcut, leaves the item without a key, and
// keyedItems() then passes it over.
QAction *addItem(QMenu &menu, const QString &title, const QString &identifier, const QKeySequence &shortcut = {}) {
    QAction *item = menu.addAction(title);
    item->setObjectName(identifier);
    item->setShortcut(shortcut);
    return item;
}

// An item that runs one of the application delegate's commands.
void addAppItem(QMenu &menu, const QString &title, const QString &identifier, void (AppDelegate::*command)(),
                const QKeySequence &shortcut = {}) {
    // The delegate is fetched on each trigger, so the menu can be built before there is one.
    QObject::connect(addItem(menu, title, identifier, shortcut), &QAction::triggered, [command] {
        if (AppDelegate *delegate = AppDelegate::shared())
            (delegate->*command)();
    });
}

// The clipboard items act on the focused widget: the editor's own commands, else the widget's.
void addClipboardItems(QMenu &menu) {
    // The slot is the method called by name on a focused widget that is not the editor. It is null
    // for the plain-text paste, which therefore works in the editor alone.
    const struct {
        const char *title;
        const char *identifier;
        void (EditTextView::*command)();
        const char *slot;
        QKeySequence shortcut;
    } items[] = {
        {"Cut", "cut:", &EditTextView::cut, "cut", QKeySequence::Cut},
        {"Copy", "copy:", &EditTextView::copy, "copy", QKeySequence::Copy},
        {"Paste", "paste:", &EditTextView::paste, "paste", QKeySequence::Paste},
        {"Paste as Plain Text", "pasteAsPlainText:", &EditTextView::pasteAsPlainText, nullptr,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
    };
    for (const auto &item : items) {
        QAction *action = addItem(menu, QCoreApplication::translate("MainMenu", item.title),
                                  QString::fromLatin1(item.identifier), item.shortcut);
        // Command and slot are copied into the handler because the table is a local, gone by the
        // time the item is triggered; the slot names are literals and live on. With a line edit
        // focused, Copy fails the cast and invokes the widget's "copy" slot; a widget without such
        // a slot is left as it is.
        QObject::connect(action, &QAction::triggered, action, [command = item.command, slot = item.slot] {
            QWidget *focus = QApplication::focusWidget();
            if (auto *editor = qobject_cast<EditTextView *>(focus))
                (editor->*command)();
            else if (focus && slot)
                QMetaObject::invokeMethod(focus, slot);
        });
    }
}

void addFindItem(QMenu &menu, const QString &title, const QString &identifier, TextFinderAction tag,
                 const QKeySequence &shortcut) {
    QAction *item = addItem(menu, title, identifier, shortcut);
    item->setProperty("tag", static_cast<int>(tag));
    item->setData(static_cast<int>(tag));
    // textFinder() is handed the item itself, whose tag tells the five find commands apart. The
    // item is also the context object, so the connection ends with the pointer it captures.
    QObject::connect(item, &QAction::triggered, item, [item] {
        if (EditorViewController *main = mainWindowHost<EditorViewController>())
            main->textFinder(item);
    });
}

// Walks depth first, in menu order. An action that opens a submenu stands for the submenu's items
// and is not added itself.
void collectKeyed(const QList<QAction *> &items, QList<QAction *> &keyed) {
    for (QAction *item : items) {
        if (QMenu *submenu = item->menu())
            collectKeyed(submenu->actions(), keyed);
        else if (!item->isSeparator() && !item->shortcut().isEmpty())
            keyed.append(item);
    }
}

}

namespace MainMenu {

// The list is a snapshot: an item added or given a key after the call is not in it.
QList<QAction *> keyedItems(const QMenuBar &bar) {
    QList<QAction *> keyed;
    collectKeyed(bar.actions(), keyed);
    return keyed;
}

// The main window's menus keep owning the actions; addActions() only attaches them to this window
// as well. Without a main window nothing is lent, and keys added to the menus later do not reach a
// window that has already borrowed.
void lendKeys(QWidget &window) {
    if (const QMainWindow *main = MainWindowController::shared())
        window.addActions(keyedItems(*main->menuBar()));
}

// Meant to run once for a window: nothing clears the bar first, so a second call would add every
// menu again.
void build(QMainWindow &window, QUndoGroup &undo) {
    QMenuBar &bar = *window.menuBar();

    QMenu *app = addMenu(bar, QCoreApplication::translate("MainMenu", "Quirnel"), QStringLiteral("quirnelMenu"));
    addAppItem(*app, QCoreApplication::translate("MainMenu", "About Quirnel"), QStringLiteral("quirnelMenu.about"),
               &AppDelegate::showAboutWindow);
    addAppItem(*app, QCoreApplication::translate("MainMenu", "Settings…"), QStringLiteral("quirnelMenu.preferences"),
               &AppDelegate::openPreferences, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    app->addSeparator();
    QAction *quit = addItem(*app, QCoreApplication::translate("MainMenu", "Quit Quirnel"), QStringLiteral("quirnelMenu.quit"),
                            QKeySequence::Quit);
    // On macOS this role moves the item to the application menu, whatever its translated title.
    quit->setMenuRole(QAction::QuitRole);
    // A note window, which has no menu bar, quits with the same keys.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    // Queued, so the application quits from the event loop, after the menu and the trigger signal
    // have finished, not in the middle of them.
    QObject::connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    QMenu *file = addMenu(bar, QCoreApplication::translate("MainMenu", "File"), QStringLiteral("fileMenu"));
    // The first item of the File menu; buildNoteCommands() appends its own below it.
    QObject::connect(addItem(*file, QCoreApplication::translate("MainMenu", "Lock All Encrypted"), QStringLiteral("fileMenu.lockAll"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)),
                     &QAction::triggered, [] {
                         if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
                             main->lockAll();
                     });

    QMenu *edit = addMenu(bar, QCoreApplication::translate("MainMenu", "Edit"), QStringLiteral("editMenu"));
    // Both actions follow the group's active stack, in text and in enabled state, and are disabled
    // while no stack is active. They need no handler here, and as children of the Edit menu they
    // go with it.
    QAction *undoItem = undo.createUndoAction(edit);
    undoItem->setObjectName(QStringLiteral("editMenu.undo"));
    undoItem->setShortcut(QKeySequence::Undo);
    edit->addAction(undoItem);
    QAction *redoItem = undo.createRedoAction(edit);
    redoItem->setObjectName(QStringLiteral("editMenu.redo"));
    redoItem->setShortcut(QKeySequence::Redo);
    edit->addAction(redoItem);
    edit->addSeparator();
    addClipboardItems(*edit);
    edit->addSeparator();
    QMenu *find = edit->addMenu(QCoreApplication::translate("MainMenu", "Find"));
    find->setObjectName(QStringLiteral("findMenu"));
    addFindItem(*find, QCoreApplication::translate("MainMenu", "Find…"), QStringLiteral("findMenu.find"), showFindInterface,
                QKeySequence::Find);
    addFindItem(*find, QCoreApplication::translate("MainMenu", "Find and Replace…"), QStringLiteral("findMenu.findAndReplace"),
                showReplaceInterface, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    addFindItem(*find, QCoreApplication::translate("MainMenu", "Find Next"), QStringLiteral("findMenu.next"), nextMatch,
                QKeySequence(Qt::CTRL | Qt::Key_G));
    addFindItem(*find, QCoreApplication::translate("MainMenu", "Find Previous"), QStringLiteral("findMenu.prev"), previousMatch,
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    addFindItem(*find, QCoreApplication::translate("MainMenu", "Use Selection for Find"), QStringLiteral("findMenu.selectionToFind"),
                setSearchString, QKeySequence(Qt::CTRL | Qt::Key_E));
    buildTextCheckingMenus(*edit);

    // This builder adds its own menu to the bar, so the place of the call is what puts Format
    // between Edit and View.
    buildFormatMenu(window);
    QMenu *view = addMenu(bar, QCoreApplication::translate("MainMenu", "View"), QStringLiteral("viewMenu"));
    QMenu *sortBy = view->addMenu(QCoreApplication::translate("MainMenu", "Sort by"));
    sortBy->setObjectName(QStringLiteral("viewSortBy"));
    // The tags name the sort keys for the menu's validation.
    const struct {
        const char *title;
        const char *identifier;
        int tag;
    } sortItems[] = {
        {"None", "SB.none", 0},
        {"Modification Date", "SB.modificationDate", 1},
        {"Creation Date", "SB.creationDate", 2},
        {"Title", "SB.title", 3},
    };
    for (const auto &[title, identifier, tag] : sortItems) {
        QAction *item = addItem(*sortBy, QCoreApplication::translate("MainMenu", title), QString::fromLatin1(identifier));
        item->setProperty("tag", tag);
        item->setCheckable(true);
        QObject::connect(item, &QAction::triggered, item, [item] {
            if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
                main->sortBy(item);
        });
    }
    // Library and Share are created empty and must exist before buildNoteCommands(): made after
    // it, they would miss their commands without any error.
    addMenu(bar, QCoreApplication::translate("MainMenu", "Library"), QStringLiteral("folderMenu"));
    addMenu(bar, QCoreApplication::translate("MainMenu", "Share"), QStringLiteral("shareMenu"));
    buildNoteCommands(window);

    QMenu *help = addMenu(bar, QCoreApplication::translate("MainMenu", "Help"), QStringLiteral("helpMenu"));
    addAppItem(*help, QCoreApplication::translate("MainMenu", "Quirnel Help"), QStringLiteral("helpMenu.help"),
               &AppDelegate::openHelp, QKeySequence::HelpContents);
    addAppItem(*help, QCoreApplication::translate("MainMenu", "Report an Issue…"), QStringLiteral("helpMenu.bugReport"),
               &AppDelegate::openBugReports);
    addAppItem(*help, QCoreApplication::translate("MainMenu", "Quirnel Web Site"), QStringLiteral("helpMenu.site"),
               &AppDelegate::openSite);
    buildMainWindowItems(window);

    // Has to come before the loop below, which sees only the items present at that moment; a key
    // added later would keep Qt's default window context.
    buildSelectionMenus(window);
    // Every window answers the menu's keys: a note window has no menu bar of its own, and the
    // validation disables what the key window cannot do.
    for (QAction *item : keyedItems(bar))
        item->setShortcutContext(Qt::ApplicationShortcut);

    auto *validation = new MenuValidation(&bar);
    // The list must already be in the window with its model set, because the selection model is
    // read once, here. Giving the list another model later creates a new selection model that this
    // call does not know. Without a list the menus are still built, but follow no selection.
    if (auto *list = window.findChild<NotesTableView *>())
        validation->followSelection(list->selectionModel());
}

}
