// The main window's own commands in the menu bar: new notes, the trash, the panes, history and
// the sidebar's built-in rows.
#include "app/MainMenu.h"

#include "app/MainMenuHost.h"
#include "app/MainWindowHosts.h"
#include "core/UserDefaultsManagement.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Goes through the entries listed in the bar, in their order, and returns the first menu with that
// name, or null. Entries without a menu are passed over.
QMenu *menuNamed(QMenuBar &bar, const QString &identifier) {
    for (QAction *top : bar.actions()) {
        if (top->menu() && top->menu()->objectName() == identifier)
            return top->menu();
    }
    return nullptr;
}

QString text(const char *title) {
    return QCoreApplication::translate("MainMenu", title);
}

// An item that runs a command of the main window's controller; none without one.
QAction *addCommand(QMenu &menu, const char *title, const QString &identifier, void (MainMenuHost::*command)(),
                    const QKeySequence &shortcut = {}) {
    QAction *item = menu.addAction(text(title));
    item->setObjectName(identifier);
    item->setShortcut(shortcut);
    // The handler holds only the member pointer and finds the host at each trigger, so the menu
    // may be built before a host exists.
    QObject::connect(item, &QAction::triggered, [command] {
        if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
            (main->*command)();
    });
    return item;
}

} // namespace

namespace MainMenu {

// The named menus must be on the bar beforehand. The first two sections are skipped separately
// when their menu is missing, while a missing View menu ends the function, so anything unrelated
// to it belongs above that check.
void buildMainWindowItems(QMainWindow &window) {
    QMenuBar &bar = *window.menuBar();
    if (QMenu *app = menuNamed(bar, QStringLiteral("quirnelMenu"))) {
        // Inserting an action does not transfer ownership, so the menu is made its parent here.
        QAction *emptyBin = new QAction(text("Empty Trash"), app);
        emptyBin->setObjectName(QStringLiteral("quirnel.emptyBin"));
        QObject::connect(emptyBin, &QAction::triggered, [] {
            if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
                main->emptyTrash();
        });
        // Read before the insertion, so the last entry is the one that already closed the menu:
        // About, Quit becomes About, Empty Trash, Quit. In an empty menu the null position simply
        // appends.
        const QList<QAction *> items = app->actions();
        // Before the quit item, as the last thing above it.
        app->insertAction(items.isEmpty() ? nullptr : items.last(), emptyBin);
    }
    if (QMenu *file = menuNamed(bar, QStringLiteral("fileMenu"))) {
        QAction *item = file->addAction(text("New Note"));
        item->setObjectName(QStringLiteral("fileMenu.new"));
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
        QObject::connect(item, &QAction::triggered, [] {
            if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
                main->fileMenuNewNote();
        });
    }
    QMenu *view = menuNamed(bar, QStringLiteral("viewMenu"));
    if (!view)
        return;
    view->addSeparator();
    addCommand(*view, "Toggle Sidebar", QStringLiteral("view.toggleSidebar"), &MainMenuHost::toggleSidebar,
               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    addCommand(*view, "Toggle Note List", QStringLiteral("view.toggleNoteList"), &MainMenuHost::toggleNoteList,
               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2));
    QMenu *shown = view->addMenu(text("Show in Sidebar"));
    shown->setObjectName(QStringLiteral("showInSidebar"));
    // The tag identifies the row to the command and is not its position: the values go from 3 to
    // 5. Each getter is kept as a pointer and called once below, for the mark the item starts
    // with.
    const struct {
        int tag;
        const char *title;
        bool (*isOn)();
    } rows[] = {
        {1, "Inbox", &UserDefaultsManagement::sidebarVisibilityInbox},
        {2, "Notes", &UserDefaultsManagement::sidebarVisibilityNotes},
        {3, "Todo", &UserDefaultsManagement::sidebarVisibilityTodo},
        {5, "Trash", &UserDefaultsManagement::sidebarVisibilityTrash},
        {6, "Untagged", &UserDefaultsManagement::sidebarVisibilityUntagged},
    };
    for (const auto &row : rows) {
        QAction *item = shown->addAction(text(row.title));
        item->setProperty("tag", row.tag);
        item->setCheckable(true);
        item->setChecked(row.isOn());
        // The command flips the mark itself.
        QObject::connect(item, &QAction::triggered, [item] {
            // Qt has already toggled a checkable item when this signal arrives, so the toggle is
            // undone first and the command sees the mark as it was before the click. An Inbox item
            // that was on is turned off by the click, on again here, and reaches the host as on.
            // Without a host the mark stays unchanged. Setting the mark does not emit this signal
            // again.
            item->setChecked(!item->isChecked());
            if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
                main->sidebarItemVisibility(item);
        });
    }
    view->addSeparator();
    // Back and Forward use the standard key sequences, so the actual keys follow the platform.
    addCommand(*view, "Back", QStringLiteral("viewMenu.historyBack"), &MainMenuHost::prevHistory, QKeySequence::Back);
    addCommand(*view, "Forward", QStringLiteral("viewMenu.historyForward"), &MainMenuHost::nextHistory,
               QKeySequence::Forward);
    addCommand(*view, "Next Note", QStringLiteral("viewMenu.noteDown"), &MainMenuHost::noteDown);
    addCommand(*view, "Previous Note", QStringLiteral("viewMenu.noteUp"), &MainMenuHost::noteUp);
    addCommand(*view, "Next Sidebar Item", QStringLiteral("viewMenu.sidebarDown"), &MainMenuHost::sidebarDown);
    addCommand(*view, "Previous Sidebar Item", QStringLiteral("viewMenu.sidebarUp"), &MainMenuHost::sidebarUp);
}

}
