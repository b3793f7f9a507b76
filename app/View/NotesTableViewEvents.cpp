#include "app/View/NotesTableView.h"

#include "app/View/NoteListHost.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/UserDataService.h"
#include "platform/FileManagerReveal.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

bool isTab(const QKeyEvent &event) {
    return event.key() == Qt::Key_Tab;
}

} // namespace

bool NotesTableView::event(QEvent *event) {
    if (event->type() == showNoteEvent()) {
        // An earlier one may be ahead of a repaint that a later selection asked for.
        if (--m_showNoteEventsPosted == 0)
            showSelectedNoteNow();
        return true;
    }
    if (endsPause(event))
        return true;
    // Tab leaves the list when it is let go (keyReleaseEvent), not along the focus chain;
    // Control+Tab (Meta here) does nothing here at all.
    if (event->type() == QEvent::KeyPress && isTab(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QListView::event(event);
}

void NotesTableView::keyPressEvent(QKeyEvent *event) {
    // Meta stands for the Control key: Ctrl+N is New Note.
    if (event->modifiers() == Qt::MetaModifier && (event->key() == Qt::Key_N || event->key() == Qt::Key_P)) {
        event->accept();
        if (host)
            event->key() == Qt::Key_N ? host->noteDown() : host->noteUp();
        return;
    }
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    // A row the keys moved to is an opened note.
    const QModelIndex now = currentIndex();
    if (now != before && now.isValid() && selectionModel()->isSelected(now))
        saveNavigationHistory(getNote(now.row()));
}

void NotesTableView::keyReleaseEvent(QKeyEvent *event) {
    // Meta is the Control key of the window's key rules.
    if (!isTab(*event) || event->modifiers().testFlag(Qt::MetaModifier) || event->isAutoRepeat()) {
        QListView::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (host)
        host->focusEditorFromList();
}

void NotesTableView::mousePressEvent(QMouseEvent *event) {
    if (!host) {
        event->ignore();
        return;
    }
    if (swipePress(*event)) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        rightMouseDown(event, index);
        return;
    }
    if (index.isValid() && event->modifiers().testFlag(Qt::AltModifier)) {
        if (const auto note = getNote(index.row()))
            showItemsInFileManager({note->url()});
        event->accept();
        return;
    }
    // A locked folder lists nothing: a click in the list asks to unlock it.
    if (const auto folder = host->getSelectedProject(); folder && folder->isLocked()) {
        QAction item;
        host->toggleFolderLock(&item);
        event->accept();
        return;
    }
    UserDataService::instance().setSearchTrigger(false);
    QListView::mousePressEvent(event);
    if (index.isValid() && selectionModel()->isSelected(index))
        saveNavigationHistory(getNote(index.row()));
}

void NotesTableView::rightMouseDown(QMouseEvent *event, const QModelIndex &index) {
    event->accept();
    UserDataService::instance().setSearchTrigger(false);
    window()->activateWindow();
    window()->raise();
    if (!index.isValid() || index.row() >= countNotes())
        return;
    saveNavigationHistory(getNote(index.row()));
    setFocus(Qt::MouseFocusReason);
    // Inside a multiple selection the selection stays, so the menu acts on all of it.
    if (!selectionModel()->isSelected(index))
        selectAlone(index.row());
    QMenu *menu = contextMenu();
    willOpenMenu(*menu, index.row());
    menu->popup(event->globalPosition().toPoint());
}
