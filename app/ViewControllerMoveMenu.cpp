// The Move and History submenus of the note menu, and the git history caches of start-up.
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/MainMenuRules.h"
#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Git/Commit.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"

#include <QAction>
#include <QFutureWatcher>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QtConcurrent>

namespace {

// Compares the shown text, so callers must pass the same translated title the item was given. The
// first match wins.
QAction *itemTitled(const QMenu &menu, const QString &title) {
    for (QAction *item : menu.actions()) {
        if (item->text() == title)
            return item;
    }
    return nullptr;
}

// An item and the submenu it opens go together.
void removeItem(QMenu &menu, QAction *item) {
    menu.removeAction(item);
    // A submenu owns its menuAction, so deleting the submenu deletes the item too; only a plain
    // item is deleted by itself.
    if (QMenu *submenu = item->menu(); submenu && submenu->menuAction() == item) {
        // Gone from lookups at once; it may be the menu that is closing now.
        submenu->setObjectName(QString());
        submenu->deleteLater();
    }
    else
        item->deleteLater();
}

} // namespace

void ViewController::configureNoteMenu() {
    QMainWindow *window = qobject_cast<QMainWindow *>(m_view->window());
    noteMenu = window ? window->menuBar()->findChild<QMenu *>(QStringLiteral("fileMenu"), Qt::FindDirectChildrenOnly) : nullptr;
    if (!noteMenu)
        return;
    // The main menu's Move follows the selection as the menu opens.
    connect(noteMenu, &QMenu::aboutToShow, this, &ViewController::loadMoveMenu);
    // Fills the menu once now, without waiting for its first opening.
    loadMoveMenu();
}

// Rebuilds the Move submenu from scratch for the selected note, then refreshes History. With no
// note selected, both are left as they were.
void ViewController::loadMoveMenu() {
    if (!AppDelegate::mainWindowController || !notesTableView || !noteMenu)
        return;
    const std::shared_ptr<Note> note = notesTableView->getSelectedNote();
    if (!note)
        return;

    const QString moveTitle = tr("Move");
    // This runs at each opening of the menu, so without the removal every opening would add one
    // more Move item.
    if (QAction *old = itemTitled(*noteMenu, moveTitle))
        removeItem(*noteMenu, old);
    auto *move = new QMenu(moveTitle, noteMenu);
    move->setObjectName(MainMenuRules::moveMenu);
    // For a menu named "fileMenu" this gives "fileMenu.move".
    move->menuAction()->setObjectName(noteMenu->objectName() + QStringLiteral(".move"));
    move->menuAction()->setIcon(QIcon(QStringLiteral(":/images/move.3d.svg")));

    if (UserDefaultsManagement::inlineTags()) {
        if (QAction *tags = itemTitled(*noteMenu, tr("Tags")))
            removeItem(*noteMenu, tags);
    }

    fillMoveMenu(*move, note);
    noteMenu->addMenu(move);
    // Set only after addMenu, so the item already belongs to noteMenu when its rule is asked.
    move->menuAction()->setEnabled(validateMenuItem(move->menuAction()));
    loadHistory();
}

// The given note only decides which targets are listed. Each action reads the selection again when
// it is triggered and works on all the notes selected then.
void ViewController::fillMoveMenu(QMenu &move, const std::shared_ptr<Note> &note) {
    if (!note->isTrash()) {
        QAction *trash = move.addAction(tr("Trash"));
        trash->setObjectName(QStringLiteral("move.trash"));
        connect(trash, &QAction::triggered, this, [this] {
            if (const auto notes = getSelectedNotes())
                removeNotes(*notes);
        });
        move.addSeparator();
    }
    const std::shared_ptr<Project> own = note->project();
    for (const std::shared_ptr<Project> &folder : storage.getSortedProjects()) {
        // The trash has its own item above, and moving a note into its present folder would do
        // nothing. A note without a folder is offered every folder but the trash.
        if (folder->isTrash || (own && folder->url == own->url))
            continue;
        QAction *item = move.addAction(folder->getNestedLabel());
        item->setData(folder->url);
        // The menu holds the folder weakly: if the folder is gone by the time of the click,
        // nothing happens.
        connect(item, &QAction::triggered, this, [this, target = std::weak_ptr<Project>(folder)] {
            const auto notes = getSelectedNotes();
            if (const auto project = target.lock(); project && notes)
                moveReq(*notes, project);
        });
    }
}

// Works in two steps: the item is emptied and disabled at once, then a worker thread reads the
// commits and the finished handler fills the submenu on the main thread.
void ViewController::loadHistory() {
    if (!AppDelegate::mainWindowController || !notesTableView || !noteMenu)
        return;
    const std::optional<QList<std::shared_ptr<Note>>> notes = notesTableView->getSelectedNotes();
    if (!notes || notes->isEmpty())
        return;
    const std::shared_ptr<Note> note = notes->first();
    // Raised before the early returns below, so a load still running for an earlier selection is
    // dropped even when this call starts none of its own.
    const quint64 generation = ++m_historyGeneration;

    QAction *history = itemTitled(*noteMenu, tr("History"));
    QMenu *revisions = history ? history->menu() : nullptr;
    if (revisions)
        revisions->clear();
    if (!history)
        return;
    history->setEnabled(false);
    const std::shared_ptr<Project> folder = note->project();
    history->setVisible(folder && folder->hasCommitsDiffsCache());
    // Revisions belong to a single note; with several selected the item stays disabled.
    if (notes->size() > 1 || !revisions)
        return;

    using Revisions = QList<std::shared_ptr<const Commit>>;
    auto *watcher = new QFutureWatcher<Revisions>(this);
    connect(watcher, &QFutureWatcher<Revisions>::finished, this,
            [this, watcher, generation, history = QPointer<QAction>(history), revisions = QPointer<QMenu>(revisions)] {
                // Comes before the checks, so that the watcher is freed on the stale path as well.
                watcher->deleteLater();
                // A newer refill owns the submenu now.
                if (generation != m_historyGeneration || !history || !revisions)
                    return;
                const Revisions commits = watcher->result();
                for (const std::shared_ptr<const Commit> &revision : commits) {
                    QAction *item = revisions->addAction(revision->getDate());
                    connect(item, &QAction::triggered, this, [this, revision] { checkoutRevision(revision); });
                }
                history->setEnabled(!commits.isEmpty());
            });
    // Revisions that cannot be read leave the item disabled.
    watcher->setFuture(QtConcurrent::run([note] {
        Revisions revisions;
        try {
            for (Commit &commit : note->getCommits())
                revisions.append(std::make_shared<const Commit>(std::move(commit)));
        } catch (const std::exception &) {
            // Drops what was read before the failure, so the item stays disabled instead of
            // offering part of the history. An exception that escaped here would be thrown again
            // by watcher->result().
            revisions.clear();
        }
        return revisions;
    }));
}

// Cancellation is checked between folders, so a folder already being cached is finished first.
// With a null operation all folders are visited.
void ViewController::cacheGitRepositories(const Operation *operation) {
    for (const std::shared_ptr<Project> &folder : storage.getProjects()) {
        if (operation && operation->isCancelled())
            return;
        if (folder->hasRepository())
            folder->cacheHistory();
    }
}
