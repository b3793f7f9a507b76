/*
 * An undo stack entry for a deletion that has already been carried out. Undo brings the files back
 * from m_moved and remembers their URLs in m_restored; redo deletes those notes again and refills
 * m_moved for the next undo. Each direction thus feeds the other.
 */
#include "app/DeleteNotesCommand.h"

#include "app/MainWindowHost.h"
#include "app/MainWindowHosts.h"
#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"

#include <QCoreApplication>

DeleteNotesCommand::DeleteNotesCommand(NotesTableView *list, QHash<QUrl, QUrl> moved)
    : QUndoCommand(QCoreApplication::translate("DeleteNotesCommand", "Delete")), m_list(list),
      m_moved(std::move(moved)) {}

void DeleteNotesCommand::undo() {
    // With the list gone nothing is restored, and the emptied m_restored leaves a later redo
    // nothing to delete.
    m_restored = m_list ? m_list->unDelete(m_moved) : QList<QUrl>();
    if (!m_list)
        return;
    // The restored notes are listed at once rather than when the watcher reports them.
    Storage &storage = Storage::shared();
    QList<std::shared_ptr<Note>> notes;
    for (const QUrl &url : std::as_const(m_restored)) {
        auto note = storage.getBy(url, true);
        if (!note)
            note = storage.importNote(url);
        if (note)
            notes.append(note);
    }
    m_list->insertRows(notes);
}

void DeleteNotesCommand::redo() {
    // QUndoStack calls redo as soon as the command is pushed; the notes are already deleted then,
    // so that first call only sets the flag.
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    MainWindowHost *main = mainWindowHost<MainWindowHost>();
    if (!main)
        return;
    Storage &storage = Storage::shared();
    QList<std::shared_ptr<Note>> notes;
    for (const QUrl &url : std::as_const(m_restored))
        if (auto note = storage.getBy(url, true))
            notes.append(note);
    // The fresh moves replace the old ones, which no longer match. If no note was found the map is
    // emptied.
    m_moved = notes.isEmpty() ? QHash<QUrl, QUrl>() : main->removeNotes(notes, false, std::nullopt, false);
}
