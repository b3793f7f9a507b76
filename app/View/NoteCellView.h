#pragma once

#include "app/View/NoteListModel.h"
#include "app/View/NoteListSettings.h"
#include "core/Business/Note.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>

class NotesTableView;

// Draws and measures the note list's rows: badge, title, date and preview, the preview led by a
// folder symbol for a note of the selected folder, and the separator. It draws from what the
// note and the row already hold and from the last styling pass; measuring and drawing never
// read a file or write a setting.
class NoteCellView : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit NoteCellView(NotesTableView *table);

    // One styling pass: the settings are read again, the preview's line count and the rows' top
    // margin worked out, and a changed margin stored under "cellFrameOriginY".
    void applyStaticStyle(const NoteListSettings &settings);

    const NoteListSettings &settings() const { return m_settings; }
    int previewLines() const { return m_previewLines; }
    int topMargin() const { return m_margin; }
    int previewLineHeight() const { return m_previewLineHeight; }
    const QFont &previewFont() const { return m_previewFont; }
    const QFont &titleFont() const { return m_titleFont; }
    const QFont &dateFont() const { return m_dateFont; }

    // The row's height for that note; without a note, that of a row past the end.
    int rowHeight(const Note *note) const;
    // The same from what the note told already; for a note with list data.
    int rowHeight(const Note &note, const Note::RowFacts &facts) const;
    // The note's list data is not there yet: it must be loaded or parsed first.
    static bool needsLoading(const Note &note);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawBadge(QPainter &painter, const Note &note, qreal ratio, const QColor &color) const;
    // Up to three thumbnails of the note's images, once the row's load has made them.
    void drawThumbnails(QPainter &painter, int row, const std::shared_ptr<Note> &note,
                        const NoteListModel::Headers &headers, qreal rowHeight) const;
    void drawPreview(QPainter &painter, const QString &text, bool withFolder, const QRectF &row, qreal ratio,
                     const QColor &color, const QColor &folderColor) const;

    NotesTableView *m_table;
    NoteListSettings m_settings;
    QFont m_previewFont;
    QFont m_titleFont;
    QFont m_dateFont;
    std::optional<QColor> m_mainText;
    int m_previewLineHeight = 12;
    int m_previewLines = 1;
    int m_margin = 0;
};
