#include "app/View/NoteListModel.h"

#include "core/Business/Note.h"

#include <QSize>

NoteListModel::NoteListModel(QObject *parent) : QAbstractListModel(parent) {}

void NoteListModel::setNotes(const QList<std::shared_ptr<Note>> &notes) {
    beginResetModel();
    m_notes = notes;
    m_rows.clear();
    m_rows.reserve(m_notes.size());
    for (int row = 0; row < m_notes.size(); ++row)
        m_rows.insert(m_notes.at(row).get(), row);
    endResetModel();
}

std::shared_ptr<Note> NoteListModel::noteAt(int row) const {
    return row >= 0 && row < m_notes.size() ? m_notes.at(row) : nullptr;
}

std::optional<int> NoteListModel::row(const Note *note) const {
    const auto found = m_rows.constFind(note);
    if (found == m_rows.cend())
        return std::nullopt;
    return *found;
}

void NoteListModel::setRowHeight(int height) {
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    if (!m_notes.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(m_notes.size()) - 1), {Qt::SizeHintRole});
}

int NoteListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_notes.size());
}

QVariant NoteListModel::data(const QModelIndex &index, int role) const {
    const auto note = noteAt(index.row());
    if (!note)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString name = note->getName();
        return name.isEmpty() ? note->fileName() : name;
    }
    case Qt::SizeHintRole:
        return m_rowHeight > 0 ? QVariant(QSize(0, m_rowHeight)) : QVariant();
    default:
        return {};
    }
}
