#pragma once

#include <QAbstractTextDocumentLayout>

// A document layout that lays out nothing. A QTextDocument reports its edits only while it has
// a layout, and Qt's own one relayouts far too much for long notes; the editor replaces this
// with its own layout.
class HeadlessTextLayout : public QAbstractTextDocumentLayout {
public:
    explicit HeadlessTextLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document) {}

    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};
