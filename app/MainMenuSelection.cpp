// The items of the File, Library and Share menus that follow the selection; their rules enable
// and title them, so each is made with its identifier and a placeholder title.
#include "app/MainMenu.h"

#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainMenuHost.h"
#include "app/MainWindowHosts.h"
#include "core/Business/Note.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// The translation context is spelled out because a free function has none of its own; a title with
// no translation comes back as it was passed.
QString tr(const char *text) {
    return QCoreApplication::translate("MainMenu", text);
}

// The item's identifier is the menu's object name plus the suffix, so the menu must already be
// named: "fileMenu" and ".close" give "fileMenu.close". An empty key sequence means no shortcut.
QAction *addItem(QMenu &menu, const char *title, const char *suffix, const QKeySequence &shortcut = {}) {
    QAction *item = menu.addAction(tr(title));
    item->setObjectName(menu.objectName() + QLatin1String(suffix));
    item->setShortcut(shortcut);
    return item;
}

// Hands the command the item itself, since the signal carries only a checked flag. The item is
// also the connection's context, so the handler goes when the item does.
template <typename Command> void onTrigger(QAction *item, Command command) {
    QObject::connect(item, &QAction::triggered, item, [item, command] { command(item); });
}

void buildFileItems(QMenu &file) {
    file.addSeparator();
    // Closes whichever window of the application is active, not just the main one; with none
    // active the command does nothing.
    onTrigger(addItem(file, "Close", ".close", QKeySequence(Qt::CTRL | Qt::Key_W)), [](QAction *) {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    onTrigger(addItem(file, "Search and Create", ".searchAndCreate"), [](QAction *) {
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->searchAndCreate();
    });
    // The doubled ampersand shows as a single one; a lone one would mark the next character as the
    // menu's mnemonic.
    onTrigger(addItem(file, "Commit && Push", ".backup"), [](QAction *) {
        if (EditorViewController *editor = MainMenu::keyEditorController())
            editor->saveRevision();
    });
    file.addSeparator();
    // The editor is looked up at each trigger rather than kept from when the menu was built, so
    // the command reaches the one that is current then.
    onTrigger(addItem(file, "Lock", ".toggleLock"), [](QAction *item) {
        if (EditorViewController *editor = MainMenu::keyEditorController())
            editor->qrToggleLockItem(item);
    });
    onTrigger(addItem(file, "Decrypt", ".decrypt"), [](QAction *item) {
        if (EditorViewController *editor = MainMenu::keyEditorController())
            editor->qrDecryptItem(item);
    });
    // Wraps a command on the selected notes into a trigger handler. The main window and the
    // selection are fetched at the moment of the trigger, and the command is skipped when either
    // is missing. An empty list, as opposed to no list, still reaches the command. The command is
    // a plain function pointer, so the lambdas passed in must capture nothing.
    const auto onSelectedNotes = [](void (*command)(MainMenuHost &, const QList<std::shared_ptr<Note>> &)) {
        return [command](QAction *) {
            MainMenuHost *main = mainWindowHost<MainMenuHost>();
            if (!main)
                return;
            if (const auto notes = mainWindowHost<EditorViewController>()->getSelectedNotes())
                command(*main, *notes);
        };
    };
    onTrigger(addItem(file, "Pin", ".togglePin"),
              onSelectedNotes([](MainMenuHost &main, const QList<std::shared_ptr<Note>> &notes) { main.pin(notes); }));
    onTrigger(addItem(file, "Open External", ".external"), onSelectedNotes([](MainMenuHost &main, const QList<std::shared_ptr<Note>> &notes) {
        main.external(notes);
    }));
    // The list takes Delete and Shift+Delete itself; these items carry no shortcut of their own.
    onTrigger(addItem(file, "Delete", ".delete"), [](QAction *) {
        if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
            main->deleteListedNotes();
    });
    onTrigger(addItem(file, "Force Delete", ".forceDelete"), [](QAction *) {
        if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
            main->forceDeleteListedNote();
    });
    file.addSeparator();
    onTrigger(addItem(file, "Print", ".print", QKeySequence::Print), [](QAction *item) {
        if (EditorViewController *editor = MainMenu::keyEditorController())
            editor->printNotes(item);
    });
    file.addSeparator();
    // Filled with the selected note's revisions; the Move submenu is appended after it.
    auto *history = new QMenu(tr("History"), &file);
    // The submenu and its entry in the File menu are two objects, and both get the name: for
    // "fileMenu" that is "fileMenu.history", the value of MainMenuRules::historyMenu. The entry is
    // what the File menu lists among its actions.
    history->setObjectName(file.objectName() + QStringLiteral(".history"));
    history->menuAction()->setObjectName(file.objectName() + QStringLiteral(".history"));
    // Adding a submenu does not hand over ownership; the parent given at construction is what
    // deletes it.
    file.addMenu(history);
}

void buildLibraryItems(QMenu &library) {
    // Turns a member function of the host into a trigger handler that passes the item on as the
    // sender. The host is looked up at each trigger, and without one nothing happens.
    const auto sidebarCommand = [](void (MainMenuHost::*command)(QAction *)) {
        return [command](QAction *item) {
            if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
                (main->*command)(item);
        };
    };
    onTrigger(addItem(library, "Delete Folder", ".delete"), sidebarCommand(&MainMenuHost::deleteSelectedFolders));
    library.addSeparator();
    onTrigger(addItem(library, "Lock Folder", ".toggleLock"), sidebarCommand(&MainMenuHost::toggleFolderLock));
    onTrigger(addItem(library, "Decrypt Folder", ".decrypt"), sidebarCommand(&MainMenuHost::removeFolderEncryption));
    library.addSeparator();
    // Has its own handler because this command takes no sender, so it does not fit sidebarCommand.
    onTrigger(addItem(library, "Show Options", ".options"), [](QAction *) {
        if (MainMenuHost *main = mainWindowHost<MainMenuHost>())
            main->openProjectViewSettings();
    });
}

void buildShareItems(QMenu &share) {
    onTrigger(addItem(share, "Create Web Page", ".uploadOverSSH"), [](QAction *) {
        if (EditorViewController *editor = MainMenu::keyEditorController())
            editor->uploadWebNote();
    });
    onTrigger(addItem(share, "Delete Web Page", ".removeOverSSH"), [](QAction *) {
        if (EditorViewController *editor = MainMenu::keyEditorController())
            editor->removeWebNote();
    });
}

} // namespace

namespace MainMenu {

// Appends to menus that must already be on the bar under these names; a missing one is skipped
// without affecting the others. Items go after whatever a menu holds by then, so the order of the
// building calls sets the order on screen.
void buildSelectionMenus(QMainWindow &window) {
    QMenuBar *bar = window.menuBar();
    QMenu *file = bar->findChild<QMenu *>(QStringLiteral("fileMenu"), Qt::FindDirectChildrenOnly);
    // The Library menu's identifier is "folderMenu", so its items are named "folderMenu.delete"
    // and so on. The search stays with the bar's direct children, so a deeper submenu of the same
    // name is not picked up.
    QMenu *library = bar->findChild<QMenu *>(QStringLiteral("folderMenu"), Qt::FindDirectChildrenOnly);
    QMenu *share = bar->findChild<QMenu *>(QStringLiteral("shareMenu"), Qt::FindDirectChildrenOnly);
    if (file)
        buildFileItems(*file);
    if (library)
        buildLibraryItems(*library);
    if (share)
        buildShareItems(*share);
}

}
