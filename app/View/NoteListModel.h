#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Note;
class Project;

// The notes of the note list, one row each, in list order, with what each row shows of its
// note. Main thread only.
class NoteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PreviewRole = Qt::UserRole + 1, DateRole, InSelectedFolderRole };

    // What a row shows, as it was filled from its note.
    struct Headers {
        // Markdown removed.
        QString title;
        // The note's preview as the row took it, and the same with Markdown removed.
        QString rawPreview;
        QString preview;
        QString date;
        bool isInSelectedFolder = false;
    };

    explicit NoteListModel(QObject *parent = nullptr);

    const QList<std::shared_ptr<Note>> &notes() const { return m_notes; }
    void setNotes(const QList<std::shared_ptr<Note>> &notes);
    std::shared_ptr<Note> noteAt(int row) const;
    // The row of that very note object.
    std::optional<int> row(const Note *note) const;

    // Row changes between rebuilds; each row keeps what it shows of its note.
    // `rows` ascending; each run of neighbouring rows goes in one removal.
    void removeRowsAt(const QList<int> &rows);
    // The rows become `notes`: the current rows in their order with the notes `isNew` names
    // among them, each run of neighbouring new rows inserted at once.
    void insertNotes(const QList<std::shared_ptr<Note>> &notes, const std::function<bool(const Note *)> &isNew);
    // One row to another place, announced as a move; the row keeps what it shows.
    void moveNote(int from, int to);
    // The same rows in a new order, announced as a layout change with the persistent indexes
    // following their notes.
    void reorder(const QList<std::shared_ptr<Note>> &notes);

    // Filled from the note the first time the row is shown after it was marked stale.
    const Headers &headers(int row) const;
    // The sidebar's folder whose own notes get the folder symbol; rows are refilled when it
    // changes.
    void setSelectedFolder(std::shared_ptr<Project> folder, bool showSubfolderNotes);
    // Every row is filled again when it is next shown; nothing is announced.
    void invalidateHeaders();
    // The row is filled again now and announced.
    void refreshRow(int row);
    // The rows are filled again when next shown, and announced now; `rows` ascending, each run
    // of neighbouring rows in one announcement. Thousands of rows loaded at once cost no more
    // than the few on screen.
    void refreshRowsLater(const QList<int> &rows);
    // Only the row's date is taken again.
    void refreshDate(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Dragging rows out (NoteListModelDrag.cpp): the content files as `text/uri-list` for other
    // programs, and the notes' own payload for the sidebar and the editor, both in row order.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    struct Entry {
        Headers headers;
        // What the plain texts were made from, so unchanged texts are not made again.
        std::optional<QString> sourceTitle;
        QString sourcePreview;
        bool filled = false;
        bool stale = true;
    };
    void fill(Entry &entry, const Note &note) const;
    // Made on first use.
    Entry &entryAt(int row) const;
    // The rows are numbered anew when a row is next looked up: row changes come in bursts.
    void indexRowsLater() { m_rowsIndexed = false; }

    QList<std::shared_ptr<Note>> m_notes;
    mutable QHash<const Note *, int> m_rows;
    mutable bool m_rowsIndexed = false;
    mutable std::vector<std::unique_ptr<Entry>> m_entries;
    std::shared_ptr<Project> m_selectedFolder;
    bool m_showSubfolderNotes = true;
};
