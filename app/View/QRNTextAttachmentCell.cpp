/*
 * Measures and paints the attachment characters of the editor's text. The text layout first asks
 * for a size and later has the object drawn; both calls read the attachment from the character's
 * format. Size and painting differ on purpose: a loaded picture claims the whole line but is drawn
 * at its own bounds.
 */
#include "app/View/QRNTextAttachmentCell.h"

#include "app/View/LayoutManager.h"
#include "core/AttributedBox.h"
#include "core/TextObjectFormat.h"
#include "core/UserDefaultsManagement.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

// The image name alone marks a checkbox, even if the attachment also carries a picture.
bool isCheckbox(const TextAttachment &attachment) {
    return !attachment.imageName.isEmpty();
}

// A picture decoded, or one whose room waits for it: both are laid out alike, so nothing moves
// when it comes.
bool isLoaded(const TextAttachment &attachment) {
    return !isCheckbox(attachment) && (!attachment.image.isNull() || attachment.roomReserved);
}

} // namespace

QRNTextAttachmentCell::QRNTextAttachmentCell(const LayoutManager &textContainer, QObject *parent)
    : QObject(parent), m_textContainer(textContainer) {}

TextAttachmentRef QRNTextAttachmentCell::attachment(const QTextFormat &format) {
    return format.property(TextObjectFormat::attachmentProperty).value<TextAttachmentRef>();
}

QSizeF QRNTextAttachmentCell::cellSize(const TextAttachment &attachment) const {
    if (!isLoaded(attachment))
        return attachment.bounds.size();
    const QSizeF size = attachment.bounds.size();
    const qreal placardHeight = UserDefaultsManagement::noteFont().pointSizeF() + 6;
    // The comparison is exact: with a 14 point note font, a height of 20 keeps its own width.
    // Bounds meant for a placard must therefore come from the same sum.
    if (size.height() == placardHeight)
        return size;
    // The width of the lines: an image wider than them could never stand on one.
    const qreal width = m_textContainer.textContainerWidth() - 2 * m_textContainer.lineFragmentPadding();
    // With 600 wide lines and a padding of 5 the cell is 590 wide. The floor of 1 keeps the width
    // positive when the container is narrower than its padding.
    return QSizeF(std::max<qreal>(width, 1), size.height());
}

QPointF QRNTextAttachmentCell::cellBaselineOffset(const TextAttachment &attachment) {
    if (isLoaded(attachment))
        return QPointF(0, -2);
    return QPointF(0, attachment.bounds.y());
}

QSizeF QRNTextAttachmentCell::intrinsicSize(QTextDocument *, int, const QTextFormat &format) {
    const TextAttachmentRef found = attachment(format);
    return found ? cellSize(*found) : QSizeF();
}

void QRNTextAttachmentCell::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                       const QTextFormat &format) {
    const TextAttachmentRef found = attachment(format);
    if (!found)
        return;
    // The given rectangle may span the line, and drawing into it would stretch the picture.
    const QRectF bounds(rect.topLeft(), found->bounds.size());
    if (isCheckbox(*found)) {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        // Rounded up so the image covers its bounds: 14.5 wide at a scale of 1.5 is 21.75, so 22
        // pixels.
        const QSize pixels(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale)));
        const QImage image = AttributedBox::getImage(found->imageName, pixels);
        if (!image.isNull())
            painter->drawImage(bounds, image);
        return;
    }
    // Reserved room whose picture has not come yet stays blank.
    if (!found->image.isNull()) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(bounds, found->image);
        painter->restore();
    }
}
