#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class Note;

// The notes of the note list, one row each, in list order. Main thread only.
class NoteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit NoteListModel(QObject *parent = nullptr);

    const QList<std::shared_ptr<Note>> &notes() const { return m_notes; }
    void setNotes(const QList<std::shared_ptr<Note>> &notes);
    std::shared_ptr<Note> noteAt(int row) const;
    // The row of that very note object.
    std::optional<int> row(const Note *note) const;
    void setRowHeight(int height);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<std::shared_ptr<Note>> m_notes;
    QHash<const Note *, int> m_rows;
    int m_rowHeight = 0;
};
