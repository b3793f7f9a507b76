// The commands the note list answers itself, and its context menu.
#include "app/View/NotesTableView.h"

#include "app/View/NoteListHost.h"
#include "core/Business/Note.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>

bool NotesTableView::validateCommand(const QString &action) const {
    if (action == QLatin1String("selectAll"))
        return countNotes() > 0 && selectionMode() != QAbstractItemView::SingleSelection
               && selectionMode() != QAbstractItemView::NoSelection;
    // These three need a selected row, whereas "selectAll" only needs rows and a mode that can
    // select several.
    if (action == QLatin1String("copy") || action == QLatin1String("delete")
        || action == QLatin1String("forceDeleteNote"))
        return selectionModel() && !selectionModel()->selectedRows().isEmpty();
    return true;
}

namespace {
// Qt gives selected rows in no promised order; sorted, 7, 2, 5 becomes 2, 5, 7, the order
// getSelectedNotes() gives the notes in.
QList<int> selectedRowNumbers(const QItemSelectionModel &selection) {
    QList<int> rows;
    for (const QModelIndex &index : selection.selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}
}

void NotesTableView::deleteNotes() {
    const auto notes = getSelectedNotes();
    // The row numbers are taken before the host removes anything, since a removal shifts the rows
    // below it.
    if (host && notes && !notes->isEmpty())
        host->removeNotes(*notes, false, selectedRowNumbers(*selectionModel()), true);
}

void NotesTableView::forceDeleteNote() {
    const auto notes = getSelectedNotes();
    if (host && notes && !notes->isEmpty())
        host->removeNotes(*notes, true, selectedRowNumbers(*selectionModel()), true);
}

void NotesTableView::copy() {
    // Checked again here because the shortcut can trigger this with nothing selected. The host
    // gets no note and finds the text itself.
    if (host && validateCommand(QStringLiteral("copy")))
        host->saveTextAtClipboard();
}

QMenu *NotesTableView::contextMenu() {
    // The constructor makes the first call, so the shortcuts exist before the menu is ever opened;
    // later calls return the same menu.
    if (m_contextMenu)
        return m_contextMenu;
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("popup"));
    const auto add = [this](const char *title, const QString &suffix, const QKeySequence &keys, auto command) {
        QAction *item = m_contextMenu->addAction(tr(title));
        item->setObjectName(QStringLiteral("popup.") + suffix);
        item->setShortcut(keys);
        // The keys work while the list has the focus, also with the menu closed.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut's context is judged by the widgets holding the action, so the list must
        // hold it as well as the menu.
        addAction(item);
        connect(item, &QAction::triggered, this, command);
        return item;
    };
    add("Copy", QStringLiteral("copy"), QKeySequence::Copy, [this] { copy(); });
    m_contextMenu->addSeparator();
    QMenu *move = m_contextMenu->addMenu(tr("Move"));
    // Its item follows the File rules for "Move"; the list is filled as the File menu's is.
    move->setObjectName(QStringLiteral("popup.move"));
    // The submenu and its action are separate objects; willOpenMenu() searches by the action's
    // name.
    move->menuAction()->setObjectName(QStringLiteral("popup.move"));
    m_contextMenu->addSeparator();
    add("Move to Trash", QStringLiteral("delete"), QKeySequence(Qt::Key_Delete), [this] { deleteNotes(); });
    add("Delete Immediately", QStringLiteral("forceDelete"), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
        [this] { forceDeleteNote(); });
    return m_contextMenu;
}

void NotesTableView::willOpenMenu(QMenu &menu, int clickedRow) {
    if (!host)
        return;
    // A right click inside a multiple selection keeps it, so the menu acts on all of it.
    if (clickedRow >= 0 && clickedRow < countNotes() && !selectionModel()->isRowSelected(clickedRow, {}))
        selectAlone(clickedRow);
    // A click below the last row keeps the selection; if there is none, the items stay as they
    // were.
    if (!selectionModel() || selectionModel()->selectedRows().isEmpty())
        return;
    host->validateNoteListMenu(menu);
    QMenu *move = nullptr;
    for (QAction *item : menu.actions()) {
        // The name is built from the menu's own: "popup" gives "popup.move".
        if (!item->isSeparator() && item->menu() && item->objectName() == menu.objectName() + QStringLiteral(".move"))
            move = item->menu();
    }
    if (move)
        loadMoveMenu(*move);
}

void NotesTableView::loadMoveMenu(QMenu &move) {
    // Cleared before the checks, so without a host or a note the submenu is empty instead of
    // listing an earlier note's folders. With several notes selected, the one selected last
    // decides the list.
    move.clear();
    if (const std::shared_ptr<Note> note = getSelectedNote(); host && note)
        host->fillMoveMenu(move, note);
}
