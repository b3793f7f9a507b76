#pragma once

#include "app/View/NoteListModel.h"

#include <QListView>
#include <QPointer>

#include <memory>
#include <optional>

class Note;
class ViewController;
struct NotesDiff;

// The note list of the main window: one row per note of the current filter.
class NotesTableView : public QListView {
    Q_OBJECT
public:
    explicit NotesTableView(QWidget *parent = nullptr);

    QPointer<ViewController> viewDelegate;

    QList<std::shared_ptr<Note>> getNoteList() const { return m_model.notes(); }
    void setNoteList(const QList<std::shared_ptr<Note>> &notes);
    void reloadData();
    int countNotes() const { return m_model.rowCount(); }
    // Absent while no row is selected.
    std::optional<QList<std::shared_ptr<Note>>> getSelectedNotes() const;
    // The row of that very note object.
    std::optional<int> getIndex(const std::shared_ptr<Note> &note) const;
    void selectRowIndexes(const QList<int> &rows, bool byExtendingSelection);
    void select(const std::shared_ptr<Note> &note);
    void refreshVisibleHeaders();
    // Removed, added and changed notes from any thread; the list follows on the main thread.
    void doVisualChanges(const NotesDiff &results);
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }

private:
    NoteListModel m_model;
    int m_rowHeight = 0;
};
