/*
 * Works out the numbers behind a note row: preview lines, margin, row height, badge and the
 * rectangles to draw in. Each function depends on its arguments and the header's constants alone
 * and keeps no state. The margin from previewStyle is what the badge's position is later built on.
 */
#include "app/View/NoteCellLayout.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

// With spacing 56 and line height 15, 48 pixels are available, so (48 + 3) / 18 gives 2 lines.
// They use 33 pixels with the gap, and the margin is (56 - 33) / 2 = 11. A spacing below 8 gives
// -1 lines, which count as no height.
NoteCellLayout::PreviewStyle NoteCellLayout::previewStyle(int cellSpacing, int lineHeight, bool horizontalOrientation,
                                                          bool hidePreview) {
    if (cellSpacing < 0)
        return {1, std::nullopt};
    const int height = std::max(lineHeight, 0);
    int lines = 0;
    if (!horizontalOrientation && !hidePreview) {
        const int available = cellSpacing - 8;
        if (available < 0)
            lines = -1;
        else if (available < height + 3)
            lines = 0;
        else if (available < 2 * height + 3)
            lines = 1;
        else
            lines = (available + 3) / (height + 3);
    }
    const int used = lines >= 2 ? lines * height + 3 * (lines - 1) : std::max(lines, 0) * height;
    // Integer division truncates toward zero, as the margin is.
    const int margin = (cellSpacing - used) / 2;
    return {lines, margin >= 0 ? std::optional<int>(margin) : std::nullopt};
}

int NoteCellLayout::lineHeight(const QFont &font) {
    const QFontMetricsF metrics(font);
    return static_cast<int>(std::ceil(static_cast<float>(metrics.ascent() + metrics.descent() + metrics.leading())));
}

int NoteCellLayout::rowHeight(int cellSpacing, bool horizontalOrientation, bool hidePreviewImages,
                              const std::optional<RowNote> &note) {
    // At spacing 56 a plain row is 77 high and one with pictures and a preview 135. With pictures
    // but no preview the height is fixed and ignores the spacing.
    const int base = cellSpacing + 21;
    if (!note || horizontalOrientation || hidePreviewImages || !note->hasImages)
        return base;
    if (note->hasPreview)
        return base + 58;
    return note->hasTitle ? 96 : 79;
}

bool NoteCellLayout::isInSelectedFolder(bool showSubfolderNotes, const Project *selected, const Project *noteProject) {
    return showSubfolderNotes && selected && selected == noteProject;
}

// The order is the precedence: published hides encrypted, and encrypted hides pinned.
NoteCellLayout::Badge NoteCellLayout::badge(bool published, bool encrypted, bool unlocked, bool pinned) {
    if (published)
        return {true, QStringLiteral("globe"), QStringLiteral("web"), 14};
    if (encrypted)
        return {true, unlocked ? QStringLiteral("lock.open") : QStringLiteral("lock"), QString(), 0};
    return {pinned, QStringLiteral("pin"), QStringLiteral("pin"), 20};
}

QRectF NoteCellLayout::separatorRect(const QSizeF &row, qreal pixelRatio) {
    const qreal thickness = 1.0 / (pixelRatio > 0 ? pixelRatio : 2.0);
    return QRectF(textLeft, std::floor(row.height() - thickness), std::max(row.width() - textLeft - rightInset, 0.0),
                  thickness);
}

QRectF NoteCellLayout::badgeRect(int margin, qreal size) {
    // Centres the symbol in its box: size 14 is inset by 3, size 20 by 0.
    const qreal inset = (badgeBox - size) / 2;
    return QRectF(3 + inset, margin + inset, size, size);
}

qreal NoteCellLayout::thumbnailTop(qreal rowHeight, bool hasTitle, bool hasPreview, qreal previewBottom) {
    if (hasPreview)
        return previewBottom + thumbnailGap;
    const qreal text = hasTitle ? titleLabelHeight : 0;
    // A row of 96 with a title gives 17 + (96 - 17 - 48) / 2 = 32.5.
    return text + (rowHeight - text - thumbnailSlot) / 2;
}

QRectF NoteCellLayout::thumbnailRect(int slot, qreal top) {
    return QRectF(textLeft + slot * (thumbnailSlot + thumbnailGap), top, thumbnailSlot, thumbnailSlot);
}
