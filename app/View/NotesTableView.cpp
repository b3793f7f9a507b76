#include "app/View/NotesTableView.h"

#include "app/ViewController.h"
#include "core/Business/NotesDiff.h"

#include <QItemSelection>

NotesTableView::NotesTableView(QWidget *parent) : QListView(parent) {
    setObjectName(QStringLiteral("notesTableView"));
    setModel(&m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void NotesTableView::setNoteList(const QList<std::shared_ptr<Note>> &notes) {
    m_model.setNotes(notes);
}

void NotesTableView::reloadData() {
    viewport()->update();
}

std::optional<QList<std::shared_ptr<Note>>> NotesTableView::getSelectedNotes() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    std::sort(rows.begin(), rows.end());
    QList<std::shared_ptr<Note>> notes;
    for (const QModelIndex &index : rows) {
        if (auto note = m_model.noteAt(index.row()))
            notes.append(std::move(note));
    }
    return notes;
}

std::optional<int> NotesTableView::getIndex(const std::shared_ptr<Note> &note) const {
    return m_model.row(note.get());
}

void NotesTableView::selectRowIndexes(const QList<int> &rows, bool byExtendingSelection) {
    QItemSelection selection;
    for (int row : rows) {
        const QModelIndex index = m_model.index(row);
        if (index.isValid())
            selection.select(index, index);
    }
    const auto flags = byExtendingSelection ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(selection, flags);
    if (!rows.isEmpty() && m_model.index(rows.first()).isValid())
        selectionModel()->setCurrentIndex(m_model.index(rows.first()), QItemSelectionModel::NoUpdate);
}

void NotesTableView::select(const std::shared_ptr<Note> &note) {
    if (const auto row = getIndex(note))
        selectRowIndexes({*row}, false);
}

void NotesTableView::refreshVisibleHeaders() {
    viewport()->update();
}

void NotesTableView::doVisualChanges(const NotesDiff &results) {
    if (results.removed.isEmpty() && results.added.isEmpty() && results.modified.isEmpty())
        return;
    // Row-by-row changes come with the list's own rows; until then the list is rebuilt.
    // Posted to the list itself: dropped unrun when the list is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (viewDelegate)
                viewDelegate->updateTable({});
        },
        Qt::QueuedConnection);
}

void NotesTableView::setRowHeight(int height) {
    m_rowHeight = height;
    m_model.setRowHeight(height);
}
