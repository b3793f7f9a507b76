// Attachment characters inside the lines: their room and where they stand on the baseline.
#include "app/View/LayoutManager.h"

#include "app/View/QRNTextAttachmentCell.h"
#include "core/TextObjectFormat.h"

#include <algorithm>

// Has to run before a line with an attachment is laid out, since resizeInlineObject uses m_cell
// without a check.
void LayoutManager::registerAttachmentCell() {
    m_cell = new QRNTextAttachmentCell(*this, this);
    registerHandler(TextObjectFormat::objectType, m_cell);
}

void LayoutManager::resizeInlineObject(QTextInlineObject item, int, const QTextFormat &format) {
    const TextAttachmentRef attachment = QRNTextAttachmentCell::attachment(format);
    if (!attachment) {
        item.setWidth(0);
        item.setAscent(0);
        item.setDescent(0);
        return;
    }
    const QSizeF size = m_cell->cellSize(*attachment);
    // A negative offset reaches below the baseline: height 20 with y at -4 gives ascent 16 and
    // descent 4, while y at 3 gives 23 and 0.
    const qreal below = -QRNTextAttachmentCell::cellBaselineOffset(*attachment).y();
    item.setWidth(size.width());
    item.setAscent(std::max<qreal>(0, size.height() - below));
    item.setDescent(std::max<qreal>(0, below));
}
