#include "app/View/NotesTableView.h"

void NotesTableView::moveRow(int at, int to, const QList<std::shared_ptr<Note>> &sorted) {
    m_model.moveNote(at, to);
    // Other notes may have changed places meanwhile; they follow without a rebuild.
    if (m_model.notes() != sorted && m_model.notes().size() == sorted.size())
        m_model.reorder(sorted);
}
