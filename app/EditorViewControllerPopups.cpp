// The History and Move pop-up menus.
#include "app/EditorViewController.h"

#include "app/MainWindowHost.h"
#include "app/NoteViewController.h"
#include "core/Business/Note.h"
#include "core/Git/Commit.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

// Places the menu with its first entry at the point and returns without waiting for a choice. An
// empty menu has no entry to align.
void popUp(QMenu *menu, const QPoint &at) {
    menu->popup(at, menu->actions().isEmpty() ? nullptr : menu->actions().first());
}

}

std::optional<QPoint> EditorViewController::popupLocation() const {
    const MainWindowHost *main = mainViewController();
    if (!main)
        return std::nullopt;
    // With the main window active the menu belongs beside the selected row; otherwise it is placed
    // by this controller's own view. No main window or no view gives no position, and the callers
    // then show nothing.
    if (dynamic_cast<const MainWindowHost *>(contentViewController(QApplication::activeWindow())))
        return main->popupBesideSelectedRow();
    const QWidget *content = view();
    if (!content)
        return std::nullopt;
    // For a view of 600 by 400 this is the point (610, 395), just outside its right edge and near
    // the bottom, turned into screen coordinates.
    return content->mapToGlobal(QPoint(content->width() + 10, content->height() - 5));
}

void EditorViewController::historyMenu() {
    QWidget *key = QApplication::activeWindow();
    const auto notes = getSelectedNotes();
    if (!key || !mainViewController() || !notes || notes->isEmpty())
        return;
    // Of several selected notes, only the first one's history is listed.
    std::vector<Commit> commits = notes->first()->getCommits();
    if (commits.empty())
        return;
    const std::optional<QPoint> at = popupLocation();
    if (!at)
        return;
    auto *menu = new QMenu(key);
    menu->setObjectName(QStringLiteral("fileMenu.history"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (Commit &commit : commits) {
        // Moved into shared ownership because the menu outlives this method and its commits
        // vector; each entry's handler keeps its own revision alive.
        auto revision = std::make_shared<const Commit>(std::move(commit));
        QAction *item = menu->addAction(revision->getDate());
        // Like an item without a target: the editor of the window that is key then restores it.
        connect(item, &QAction::triggered, this, [this, revision] {
            EditorViewController *target = contentViewController(QApplication::activeWindow());
            (target ? target : this)->checkoutRevision(revision);
        });
    }
    popUp(menu, *at);
}

void EditorViewController::moveMenu() {
    MainWindowHost *main = mainViewController();
    if (!main)
        return;
    const std::optional<QPoint> at = popupLocation();
    if (!at)
        return;
    // Has to come before the lookup and the pop-up, so that the menu is loaded when it is shown.
    // The menu belongs to the main window's menu bar and is only borrowed here.
    main->loadMoveMenu();
    const QWidget *mainWindow = main->view() ? main->view()->window() : nullptr;
    const QMenuBar *bar = mainWindow ? mainWindow->findChild<QMenuBar *>() : nullptr;
    QMenu *move = bar ? bar->findChild<QMenu *>(QStringLiteral("fileMenu.move")) : nullptr;
    if (move)
        popUp(move, *at);
}
