#pragma once

#include "core/TextAttachment.h"

#include <QHash>
#include <QObject>
#include <QTextObjectInterface>

class LayoutManager;

// Shows the attachment characters of the editor: a task checkbox in its bounds, a loaded image
// or a file placard. A loaded image spans the text container's lines, so it stands on a line of
// its own, 2 points below the baseline; a placard (as high as the note font's size + 6) keeps
// its own width. Registered with the editor's layout for attachment characters.
class QRNTextAttachmentCell : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // The layout stands for the text container: its width is the cell's.
    QRNTextAttachmentCell(const LayoutManager &textContainer, QObject *parent);

    static TextAttachmentRef attachment(const QTextFormat &format);
    QSizeF cellSize(const TextAttachment &attachment) const;
    // Where the cell's bottom stands from the baseline; negative is below it.
    static QPointF cellBaselineOffset(const TextAttachment &attachment);

    QSizeF intrinsicSize(QTextDocument *document, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int posInDocument,
                    const QTextFormat &format) override;

private:
    const LayoutManager &m_textContainer;
};
