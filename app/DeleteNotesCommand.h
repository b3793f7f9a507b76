#pragma once

#include <QHash>
#include <QPointer>
#include <QUndoCommand>
#include <QUrl>

class NotesTableView;

// The "Delete" of the note list: undo moves the files back from the trash, redo deletes them
// again. Holds each file's old place with its place in the trash; each redo renews them.
class DeleteNotesCommand : public QUndoCommand {
public:
    DeleteNotesCommand(NotesTableView *list, QHash<QUrl, QUrl> moved);

    void undo() override;
    void redo() override;

private:
    QPointer<NotesTableView> m_list;
    QHash<QUrl, QUrl> m_moved;
    QList<QUrl> m_restored;
    // QUndoStack::push runs redo once; the delete has happened already.
    bool m_pushed = false;
};
