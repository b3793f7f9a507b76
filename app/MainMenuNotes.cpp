// The note and folder commands of the main menu. Each goes to the editor of the key window, as a
// command without a target would.
#include "app/MainMenu.h"

#include "app/EditorViewController.h"
#include "app/MainWindowHosts.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

using MainMenu::keyEditorController;

// The controller is looked up when the item is triggered, so one item serves whichever window is
// key by then, and does nothing when that window has no controller.
QAction *addCommand(QMenu &menu, const char *title, const QString &identifier, void (EditorViewController::*command)(),
                    const QKeySequence &shortcut = {}) {
    QAction *item = menu.addAction(QCoreApplication::translate("MainMenu", title));
    item->setObjectName(identifier);
    item->setShortcut(shortcut);
    QObject::connect(item, &QAction::triggered, item, [command] {
        if (EditorViewController *controller = keyEditorController())
            (controller->*command)();
    });
    return item;
}

// A command that is handed its menu item.
template <typename Sender>
QAction *addItemCommand(QMenu &menu, const char *title, const QString &identifier,
                        void (EditorViewController::*command)(Sender *), const QKeySequence &shortcut = {}) {
    // Sender is the parameter type of the method, QObject or QAction at the calls below; the item
    // converts to either. The handler may hold the raw item pointer because the item is also the
    // connection's context.
    QAction *item = menu.addAction(QCoreApplication::translate("MainMenu", title));
    item->setObjectName(identifier);
    item->setShortcut(shortcut);
    QObject::connect(item, &QAction::triggered, item, [command, item] {
        if (EditorViewController *controller = keyEditorController())
            (controller->*command)(item);
    });
    return item;
}

// A menu made by the bar's addMenu() is its direct child, so the search finds top-level menus and
// not a submenu of the same name. The result is null when the menu has not been created yet.
QMenu *menuNamed(QMainWindow &window, const char *identifier) {
    return window.menuBar()->findChild<QMenu *>(QString::fromLatin1(identifier), Qt::FindDirectChildrenOnly);
}

}

namespace MainMenu {

// With no active window, as when another application is in front, commands fall back to the main
// window. With one active, only its own controller counts: behind a dialog without a controller
// the result is null, and a command does nothing instead of changing the main window's note.
EditorViewController *keyEditorController() {
    const QWidget *key = QApplication::activeWindow();
    if (!key)
        return mainWindowHost<EditorViewController>();
    return EditorViewController::contentViewController(key);
}

// Only appends to menus that build() has already made, and passes over a block whose menu is
// missing. The four names must match those given there.
void buildNoteCommands(QMainWindow &window) {
    using E = EditorViewController;
    if (QMenu *file = menuNamed(window, "fileMenu")) {
        // The part of the name after the menu's is what the rules compare: for
        // "fileMenu.newInNewWindow" and the menu "fileMenu", MainMenuRules::file() looks at
        // ".newInNewWindow".
        addCommand(*file, "New Note in New Window", QStringLiteral("fileMenu.newInNewWindow"), &E::createInNewWindow,
                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
        addItemCommand<QObject>(*file, "New Folder", QStringLiteral("fileMenu.createFolder"), &E::createFolder);
        addCommand(*file, "Open Note in New Window", QStringLiteral("fileMenu.open"), &E::openWindow,
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
        file->addSeparator();
        addCommand(*file, "Import", QStringLiteral("fileMenu.import"), &E::importNote,
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
        // createFolder() also serves "fileMenu.createFolder" and "folderMenu.create". The item
        // handed over is the only thing that differs between the three calls.
        addItemCommand<QObject>(*file, "Add External Folder...", QStringLiteral("fileMenu.attach"), &E::createFolder);
        file->addSeparator();
        addCommand(*file, "Duplicate", QStringLiteral("fileMenu.duplicate"), &E::duplicate, QKeySequence(Qt::CTRL | Qt::Key_D));
        addItemCommand<QAction>(*file, "Rename", QStringLiteral("fileMenu.rename"), &E::qrRenameItem,
                                QKeySequence(Qt::CTRL | Qt::Key_R));
        addItemCommand<QAction>(*file, "Show in File Manager", QStringLiteral("fileMenu.reveal"), &E::qrRevealItem,
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        addCommand(*file, "Change Creation Date", QStringLiteral("fileMenu.date"), &E::changeCreationDate);
        addCommand(*file, "Convert to TextBundle", QStringLiteral("fileMenu.toggleContainer"), &E::toggleContainer);
        file->addSeparator();
        addCommand(*file, "Show History", QStringLiteral("fileMenu.historyMenu"), &E::historyMenu,
                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
        addCommand(*file, "Show Move Menu", QStringLiteral("fileMenu.moveMenu"), &E::moveMenu,
                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
        addCommand(*file, "Show Back Links", QStringLiteral("fileMenu.showBackLinks"), &E::showBackLinks,
                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B));
    }
    if (QMenu *view = menuNamed(window, "viewMenu")) {
        // The Sort by submenu is already in this menu; the separator sets it apart from the
        // preview items.
        view->addSeparator();
        // Their check marks follow the key editor and the setting (menu validation).
        addItemCommand<QObject>(*view, "Preview", QStringLiteral("viewMenu.togglePreview"), &E::togglePreview,
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P))
            ->setCheckable(true);
        // Unlike its neighbours, this name does not start with "viewMenu.", so a lookup has to use
        // it as it stands.
        addItemCommand<QAction>(*view, "MathJax", QStringLiteral("previewMathJax"), &E::toggleMathJax,
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M))
            ->setCheckable(true);
        view->addSeparator();
        addCommand(*view, "Actual Size", QStringLiteral("viewMenu.actualSize"), &E::actualSize, QKeySequence(Qt::CTRL | Qt::Key_0));
        // A standard key can stand for several key combinations on a platform; turned into one
        // QKeySequence, it keeps the first.
        addCommand(*view, "Zoom In", QStringLiteral("viewMenu.zoomIn"), &E::zoomIn, QKeySequence::ZoomIn);
        addCommand(*view, "Zoom Out", QStringLiteral("viewMenu.zoomOut"), &E::zoomOut, QKeySequence::ZoomOut);
    }
    if (QMenu *library = menuNamed(window, "folderMenu")) {
        addItemCommand<QObject>(*library, "Create Folder", QStringLiteral("folderMenu.create"), &E::createFolder);
        // Rename Folder and Show in File Manager run the same methods as their File counterparts
        // but carry no key. The same key on two enabled items would be ambiguous to Qt, and
        // neither would trigger.
        addItemCommand<QAction>(*library, "Rename Folder", QStringLiteral("folderMenu.rename"), &E::qrRenameItem);
        addItemCommand<QAction>(*library, "Show in File Manager", QStringLiteral("folderMenu.reveal"), &E::qrRevealItem);
    }
    // Neither command checks the selection here. MainMenuRules::share() enables these two names
    // for exactly one note.
    if (QMenu *share = menuNamed(window, "shareMenu")) {
        addCommand(*share, "Copy URL", QStringLiteral("shareMenu.copyURL"), &E::copyURL);
        addCommand(*share, "Copy Title", QStringLiteral("shareMenu.copyTitle"), &E::copyTitle);
    }
}

}
