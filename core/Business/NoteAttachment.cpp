// The placard of a file attachment.
#include "core/Business/NoteAttachment.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/ImageExtensions.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QString placardFamily = QStringLiteral("Avenir Next");

// The theme is read on each call, so a placard drawn after a switch between dark and light gets
// the new colours, while an image already rendered keeps its old ones.
QColor placardBackground() {
    return UserDataService::instance().isDark() ? QColor::fromRgbF(0.16f, 0.17f, 0.18f, 1) : QColor(Qt::white);
}

QColor placardForeground() {
    return UserDataService::instance().isDark() ? QColor(Qt::white) : QColor(Qt::black);
}

}

const QString NoteAttachment::thumbnailsFolderName = QStringLiteral("ThumbnailsBig");

NoteAttachment::NoteAttachment(const QUrl &url) : m_url(url) {}

// Both the width measurement and the drawing take their font from here, which keeps the caption
// and its box in step. Only the preferred family follows the user's font size; the fallback stays
// at 14 points.
QFont NoteAttachment::placardFont() {
    if (QFontDatabase::hasFamily(placardFamily)) {
        QFont font(placardFamily);
        font.setPointSizeF(UserDefaultsManagement::fontSize());
        font.setBold(true);
        font.setItalic(true);
        return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(14);
    return font;
}

// The outer spaces act as side padding, since getImageWidth() measures them along with the text.
QString NoteAttachment::getImageText() const {
    const QString size = formatFileSize(std::int64_t(fileSize(m_url)));
    return u' ' + lastPathComponent(m_url) + QStringLiteral(" \u2013 ") + size + QStringLiteral(" \U0001F4CE ");
}

qreal NoteAttachment::getImageWidth(const QString &caption) const {
    return QFontMetricsF(placardFont()).horizontalAdvance(caption);
}

QImage NoteAttachment::getAttachmentImage() const {
    const QString caption = getImageText();
    // The height follows the note font rather than the placard font, so a 14-point note font gives
    // 20 logical units.
    const qreal height = UserDefaultsManagement::noteFont().pointSizeF() + 6;
    return imageFromText(caption, QSizeF(getImageWidth(caption), height));
}

QImage NoteAttachment::imageFromText(const QString &caption, const QSizeF &size) const {
    const QFont font = placardFont();
    const AttributedString::Attributes attributes = createTextAttributes(font);
    const QSizeF text = QFontMetricsF(font).size(Qt::TextSingleLine, caption);

    const qreal scale = backingScaleFactor();
    // Rounding up keeps a fractional last pixel: 100.3 units at scale 2 become 201 pixels. The
    // minimum of 1 prevents a null image when a dimension is zero.
    const int width = std::max(1, int(std::ceil(size.width() * scale)));
    const int height = std::max(1, int(std::ceil(size.height() * scale)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // Set before the painter opens, so everything below is drawn in logical units.
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised pixels, and the background may only partly cover the
    // rounded-up edge.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(0, 0), size), attributes.value(AttributedStringKey::backgroundColor).value<QColor>());
    painter.setFont(font);
    painter.setPen(attributes.value(AttributedStringKey::foregroundColor).value<QColor>());
    // Text taller than the box gets a negative offset and is cut equally at top and bottom: 26 in
    // 20 starts at -3.
    const QRectF textRect((size.width() - text.width()) / 2, (size.height() - text.height()) / 2, text.width(),
                          text.height());
    painter.drawText(textRect, Qt::AlignHCenter | Qt::TextSingleLine, caption);
    return image;
}

QString NoteAttachment::formatFileSize(std::int64_t size) {
    // 10000 gives "10000 bytes", while 10001 already gives "0.01 MB". Megabytes are decimal, so
    // 1500000 becomes "1.50 MB".
    if (size < 10001)
        return QString::number(size) + QStringLiteral(" bytes");
    return QString::asprintf("%.2f MB", double(size) / 1000000.0);
}

// imageFromText() reads the colours back as QColor, so they must be stored as that type.
AttributedString::Attributes NoteAttachment::createTextAttributes(const QFont &font) {
    return {
        {AttributedStringKey::font, font},
        {AttributedStringKey::foregroundColor, placardForeground()},
        {AttributedStringKey::backgroundColor, placardBackground()},
        // There is no paragraph-style type here; the alignment is what the placard needs.
        {AttributedStringKey::paragraphStyle, int(Qt::AlignHCenter)},
    };
}
