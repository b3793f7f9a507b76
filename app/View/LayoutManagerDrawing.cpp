// Drawing: what lies below the text (code-block backgrounds, account values and their copy
// buttons, rule lines, selections and background colours), the text, tag pills and the caret.
// Only the blocks that meet the painted rectangle are visited.
#include "app/View/LayoutManager.h"

#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/ColorExtensions.h"
#include "core/Extensions/ImageExtensions.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/CodeHighlighter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace Key = AttributedStringKey;

namespace {

// A length beyond any document's width or height, for updates and clips that are to have no bound
// on that side.
constexpr qreal everything = 1e9;
// Added to the left and to the right of a value's text, so its box is 8 wider than the text.
constexpr qreal valueGrowth = 4;
// Between a value's box and its button. Both the drawing and copyButtonRect() use it, so the place
// drawn is the place that answers a click.
constexpr qreal buttonGap = 4;
constexpr qreal buttonHitGrowth = 2;
constexpr int codeBlockRadius = 5;
constexpr int valueRadius = 4;
constexpr int pillRadius = 3;
// Taken off the width of a tag's characters before a quarter of the width of "A" is added back.
constexpr qreal pillShrink = 3;

// Takes its colour by value, so the caller's stays as it was; alpha runs from 0 to 1.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// Asked of the palette at each call, so a changed appearance shows at the next drawing.
QColor labelColor() {
    return QGuiApplication::palette().color(QPalette::Text);
}

// The copy and check symbols at a size and in a colour, made once each.
QImage symbol(bool check, qreal pointSize, const QColor &color, qreal scale) {
    static QHash<quint64, QImage> cache;
    const int pixels = std::max(1, int(std::lround(pointSize * scale)));
    // The colour fills the upper 32 bits, the size in pixels the bits from 1 up, and bit 0 tells
    // check from copy: a check of 18 pixels has 18 * 2 + 1 = 37 in the lower half.
    const quint64 key = (quint64(color.rgba()) << 32) | (quint64(pixels) << 1) | (check ? 1 : 0);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QImageReader reader(check ? QStringLiteral(":/images/editor/check.svg") : QStringLiteral(":/images/editor/copy.svg"));
    reader.setScaledSize(QSize(pixels, pixels));
    QImage image = tint(reader.read(), color);
    // The picture is rendered at its size in device pixels; the ratio makes the painter draw it at
    // its logical size again, so 24 pixels at a scale of 2 cover 12 units.
    image.setDevicePixelRatio(scale);
    // Colours and sizes change with appearance and zoom, so the cache is emptied rather than left
    // to grow. The image about to be returned is held by its own handle and survives this.
    if (cache.size() > 64)
        cache.clear();
    cache.insert(key, image);
    return image;
}

// What a pill needs of its font, measured once per font.
struct PillMetrics {
    qreal ascent = 0;
    qreal descent = 0;
    qreal widthOfA = 0;
};

// The reference points into the cache and holds only until a later call inserts or clears. A
// caller takes its numbers out before it asks for another font.
const PillMetrics &pillMetrics(const QFont &font) {
    static QHash<QFont, PillMetrics> cache;
    if (const auto found = cache.constFind(font); found != cache.constEnd())
        return *found;
    // Cleared before the insertion, never after it: the reference returned below must point at an
    // entry that is still there.
    if (cache.size() > 64)
        cache.clear();
    const QFontMetricsF metrics(font);
    // The descent is made positive here, so a pill's height is simply the sum of ascent and
    // descent.
    return *cache.insert(font, PillMetrics{metrics.ascent(), std::abs(metrics.descent()),
                                           metrics.horizontalAdvance(QStringLiteral("A"))});
}

// A rounded rectangle, filled and outlined in one pixel (an invalid stroke: none). Its corners
// come from a small picture made once per look, its straight parts are plain fills: a path a page
// wide costs several times its pixels to fill and outline.
void drawRoundedBox(QPainter *painter, const QRect &rect, int radius, const QColor &fill, const QColor &stroke) {
    // The outline's centre lies half a pixel inside the box, so a curve of radius 5 ends 5.5 from
    // the edge. One more than the radius holds all of it in whole pixels.
    const int corner = radius + 1;
    // Four corner pieces would overlap in a box this small (under 12 on a side for radius 5), so
    // it is drawn as a path.
    if (rect.width() < 2 * corner || rect.height() < 2 * corner) {
        QPainterPath path;
        // Moved in by half a pixel, so that an outline 1 wide covers the outermost pixels fully
        // instead of half of two rows.
        path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter->fillPath(path, fill);
        if (stroke.isValid())
            painter->strokePath(path, QPen(stroke, 1));
        return;
    }
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    static std::map<std::tuple<int, QRgb, QRgb, bool, int>, QImage> cache;
    // An invalid colour still answers rgba(), so its validity is a part of the key of its own: no
    // outline must not find the picture of an outlined box. The scale is kept in hundredths, 1.25
    // as 125.
    const auto key = std::make_tuple(radius, fill.rgba(), stroke.rgba(), stroke.isValid(), int(std::lround(scale * 100)));
    auto found = cache.find(key);
    if (found == cache.end()) {
        if (cache.size() > 32)
            cache.clear();
        const int side = 2 * corner;
        // The smallest box that has all four corners, in device pixels: for radius 5 at a scale of
        // 2, 12 units make a picture of 24 by 24. The ratio set next lets the path be given in
        // units.
        QImage image(QSize(side, side) * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter picture(&image);
        picture.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), radius, radius);
        picture.fillPath(path, fill);
        if (stroke.isValid())
            picture.strokePath(path, QPen(stroke, 1));
        // Painting on the image ends before the cache takes it, so the entry is the finished
        // picture.
        picture.end();
        found = cache.emplace(key, image).first;
    }
    const QImage &image = found->second;
    // Without an outline the border strips below take the fill, and the box looks the same up to
    // its edge.
    const QColor edge = stroke.isValid() ? stroke : fill;
    const int left = rect.left();
    const int top = rect.top();
    // One past the last column, unlike QRect::right(): a box at 10 that is 100 wide has 110 here,
    // and its outline stands in column 109.
    const int right = left + rect.width();
    const int bottom = top + rect.height();
    // The target is in the painter's units but the source in the image's own pixels, hence the
    // scale on the source alone.
    const auto piece = [&](int x, int y, int fromX, int fromY) {
        painter->drawImage(QRectF(x, y, corner, corner), image,
                           QRectF(fromX * scale, fromY * scale, corner * scale, corner * scale));
    };
    piece(left, top, 0, 0);
    piece(right - corner, top, corner, 0);
    piece(left, bottom - corner, 0, corner);
    piece(right - corner, bottom - corner, corner, corner);
    // The strips and corner pieces meet without overlapping. A translucent fill drawn twice would
    // show as a darker seam. For radius 5, a box of 100 by 40 has 88 between its corners across
    // and 28 down.
    const int inner = rect.width() - 2 * corner;
    painter->fillRect(QRect(left + corner, top, inner, 1), edge);
    painter->fillRect(QRect(left + corner, top + 1, inner, corner - 1), fill);
    painter->fillRect(QRect(left + corner, bottom - 1, inner, 1), edge);
    painter->fillRect(QRect(left + corner, bottom - corner, inner, corner - 1), fill);
    const int middle = rect.height() - 2 * corner;
    painter->fillRect(QRect(left, top + corner, 1, middle), edge);
    painter->fillRect(QRect(left + 1, top + corner, rect.width() - 2, middle), fill);
    painter->fillRect(QRect(right - 1, top + corner, 1, middle), edge);
}

// The greatest height of a value's box, so that a tall line does not stretch it: a note font of 14
// points gives 21.7, rounded up to 22. The font must have its size in points.
qreal valueHeightLimit(const QFont &noteFont) {
    return std::ceil(1.55 * noteFont.pointSizeF());
}

} // namespace

QColor LayoutManager::caretColor() {
    return QColor::fromRgbF(0.47f, 0.53f, 0.69f, 1);
}

void LayoutManager::draw(QPainter *painter, const PaintContext &context) {
    QTextDocument *doc = document();
    // Everything below finds a block's state by its number, so nothing is drawn while the lists
    // and the document differ in their number of blocks.
    if (m_blocks.empty() || int(m_blocks.size()) != doc->blockCount())
        return;
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());

    // Laying out a block below can change its height in the middle of a paint; the flag marks that
    // time. It goes back to its former value however the function is left.
    const QScopedValueRollback drawing(m_drawing, true);
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    // The blocks in sight, laid out before anything is drawn around them.
    int n = int(m_heights.blockAt(clip.top() - textTop()));
    // The number n is counted along with the blocks from here, which spares a lookup of each
    // block's number.
    const QTextBlock first = doc->findBlockByNumber(n);
    QList<QTextBlock> visible;
    for (QTextBlock block = first; block.isValid(); block = block.next(), ++n) {
        // Read after the blocks before it were laid out, since their heights move this top. Taken
        // earlier it could still rest on an estimate.
        const qreal top = blockTop(n);
        if (top > clip.bottom())
            break;
        ensureBlock(block);
        // Checked with the height from the layout: a block whose estimate reached into the clip
        // may turn out to end above it.
        if (top + m_heights.height(std::size_t(n)) >= clip.top())
            visible.append(block);
    }
    if (!visible.isEmpty()) {
        const qsizetype start = visible.first().position();
        // A block's length counts its separator, so this is the separator's own position: a block
        // at 100 of length 20 ends at 119. The range leaves that character out, but the caret may
        // stand there.
        const qsizetype end = visible.last().position() + visible.last().length() - 1;
        const TextRange range(start, std::max<qsizetype>(0, end - start));
        // The order is the stacking: backgrounds, then the text, then pills that cover the tags'
        // text, then the caret over all of them.
        drawBackground(painter, range);
        for (const QTextBlock &block : std::as_const(visible))
            drawBlock(painter, context, block, clip);
        drawTagPills(painter, range);
        const int caret = context.cursorPosition;
        // A cursor position of -1 means no caret and falls below any start.
        if (caret >= start && caret <= end)
            painter->fillRect(caretRect(caret), caretColor());
    }
    painter->restore();
}

// The block must have been laid out before, as draw() does: the lines of its QTextLayout and the
// fragments in its state are read side by side by the same index.
void LayoutManager::drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block,
                              const QRectF &clip) {
    const int n = block.blockNumber();
    const BlockState &state = m_blocks[std::size_t(n)];
    QTextLayout *layout = block.layout();
    const qreal top = blockTop(n);
    const QPointF position(textOrigin().x(), top);
    // Measured from the text's origin like the x values of the lines, so the padding is added to
    // reach beyond the lines' own width.
    const qreal rightEdge = availableWidth() + m_padding;
    const int blockStart = block.position();
    const int blockEnd = blockStart + block.length();

    // Selections fill whole line fragments; the text engine would fill only its own line height.
    QList<QTextLayout::FormatRange> selected;
    for (const Selection &selection : context.selections) {
        const int start = selection.cursor.selectionStart();
        const int end = selection.cursor.selectionEnd();
        // A full-width selection, such as a highlight of the current line, counts even with no
        // characters in it; an ordinary one needs at least one character in the block.
        const bool fullWidth = selection.format.boolProperty(QTextFormat::FullWidthSelection);
        const bool meets = fullWidth ? (end >= blockStart && start < blockEnd)
                                     : (start != end && end > blockStart && start < blockEnd);
        if (!meets)
            continue;
        const int from = std::max(start, blockStart) - blockStart;
        // May be one past the text, when the selection takes in the separator: with 10 characters
        // and length 11 it is 11, which is beyond the last line's end and fills that line to the
        // right edge.
        const int to = std::min(end, blockEnd) - blockStart;
        const QBrush background = selection.format.background();
        for (int i = 0; i < layout->lineCount() && background.style() != Qt::NoBrush; ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const bool last = i + 1 == layout->lineCount();
            if (from > lineEnd || to < lineStart || (!fullWidth && to == lineStart && i > 0) ||
                (!last && from == lineEnd && !fullWidth))
                continue;
            // A line the selection entered earlier is filled from its own start, one where it
            // begins from the caret's place there.
            qreal x1 = from <= lineStart ? (fullWidth ? -m_padding : line.x()) : line.cursorToX(from);
            qreal x2 = (to > lineEnd || fullWidth) ? rightEdge : line.cursorToX(to);
            if (fullWidth)
                x1 = -m_padding;
            const LineFragment &fragment = state.lines[std::size_t(i)];
            painter->fillRect(QRectF(position.x() + x1, top + fragment.top, x2 - x1, fragment.height), background);
        }
        // Drawn again by the text engine, over the text's own look.
        if (!fullWidth && to > from)
            selected.append(QTextLayout::FormatRange{from, to - from, selection.format});
    }
    // After the selection fills and before the text, so a run's background colour lies over the
    // selection's but never over the letters.
    fillBackgroundRectArray(painter, block);

    if (state.clipped) {
        painter->save();
        QRectF inside;
        for (const LineFragment &fragment : state.lines) {
            // A fragment of no height is left out, because its rectangle would still stretch the
            // union to its top. When all are collapsed the union stays empty and the block's text
            // is clipped away.
            if (fragment.height > 0)
                inside = inside.united(QRectF(0, top + fragment.top, everything, fragment.height));
        }
        // Intersected with the clip already set, so the painted area can only shrink.
        painter->setClipRect(inside, Qt::IntersectClip);
    }
    layout->draw(painter, position, selected, clip);
    if (state.clipped)
        painter->restore();
}

// --- Below the text ---

void LayoutManager::drawBackground(QPainter *painter, TextRange characterRange) {
    drawCodeBlockBackground(painter, characterRange);
    drawAccountDecorations(painter, characterRange);
}

void LayoutManager::drawCodeBlockBackground(QPainter *painter, TextRange characterRange) {
    // Without a processor or a note there are no known code blocks, and nothing is drawn.
    const std::shared_ptr<Note> note = m_processor ? m_processor->note() : nullptr;
    if (!m_storage || !note)
        return;
    const std::optional<QList<TextRange>> blocks = note->codeBlockRangesCache();
    if (!blocks || blocks->isEmpty())
        return;
    // The code blocks this finds for the current selection are drawn without box and outline.
    const QList<TextRange> touched = NotesTextProcessor::touchedCodeBlocks(*blocks, m_selection);
    const std::shared_ptr<CodeHighlighter> highlighter = NotesTextProcessor::getHighlighter();
    const QColor theme = highlighter ? highlighter->options().style.backgroundColor : QColor();
    // With no theme colour the box keeps its outline around a transparent inside.
    const QColor fill = theme.isValid() ? theme : QColor(Qt::transparent);
    // The box stands 5 outside the text on each side: with a padding of 10 and a container 600
    // wide it starts 5 in and is 590 wide.
    const qreal inset = std::max<qreal>(0, m_padding - 5);

    const QColor stroke(170, 170, 170);
    painter->save();
    // In text order and apart: the first that may meet the range is the first ending after its start.
    auto block = std::upper_bound(blocks->cbegin(), blocks->cend(), characterRange.location,
                                  [](qsizetype location, const TextRange &b) { return location < b.upperBound(); });
    // A block that starts exactly at the range's end still counts, as that position belongs to the
    // last block in sight.
    for (; block != blocks->cend() && block->location <= characterRange.upperBound(); ++block) {
        if (touched.contains(*block))
            continue;
        // Taken from the whole code block, not from the part in sight, so the box's top and bottom
        // do not move as the text is scrolled.
        const TextRange r = NotesTextProcessor::codeBlockBackgroundRange(m_storage->attributedString(), *block);
        if (r.isEmpty())
            continue;
        const QRectF rect = boundingRect(r);
        if (rect.isEmpty())
            continue;
        // Only top and height come from the text; the width is the container's, so short and long
        // lines of code get the same box.
        const QRectF background(m_inset.width() + inset, rect.top(),
                                std::max<qreal>(0, textContainerWidth() - 2 * inset), rect.height());
        drawRoundedBox(painter, background.toRect(), codeBlockRadius, fill, stroke);
    }
    painter->restore();
}

void LayoutManager::drawAccountDecorations(QPainter *painter, TextRange characterRange) {
    if (!m_storage)
        return;
    const AttributedString &text = m_storage->attributedString();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QColor separator = withAlpha(labelColor(), 0.25);
    text.enumerateAttribute(Key::ruleLine, characterRange, [&](const QVariant &value, TextRange run, bool &) {
        if (!value.isValid() || run.isEmpty())
            return;
        const QRectF fragment = lineFragmentRect(run.location);
        if (fragment.isNull())
            return;
        // A line 1 wide centred half a point below a whole row covers exactly that row.
        const qreal y = std::floor(fragment.center().y());
        // The rule keeps to the padding on both sides. For a fragment from 100 to 125 the centre
        // is 112.5, and the row filled is 112.
        const qreal left = m_inset.width() + m_padding;
        painter->fillRect(QRectF(left, y, textContainerWidth() - 2 * m_padding, 1), separator);
    });

    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    // Three quarters of the note font's size, so 12 for a font of 16 points.
    const qreal symbolSize = 0.75 * m_noteFont.pointSizeF();
    const QColor copyColor = withAlpha(labelColor(), 0.5);
    const QColor valueColor = withAlpha(labelColor(), 0.12);
    text.enumerateAttribute(Key::accountValue, characterRange, [&](const QVariant &value, TextRange run, bool &) {
        if (!value.isValid())
            return;
        const std::optional<QRectF> rect = accountValueRect(run);
        if (!rect)
            return;
        // A caret counts as touching a value at both of its ends: for characters 10 to 15,
        // positions 10 and 15 included. Only the box is left out then; the button is still drawn.
        const bool selected = m_selection.isEmpty()
                                  ? m_selection.location >= run.location && m_selection.location <= run.upperBound()
                                  : m_selection.intersects(run);
        if (!selected) {
            drawRoundedBox(painter, rect->toRect(), valueRadius, valueColor, QColor());
        }
        // The mark is known by where the value starts, so edits that move the value leave the mark
        // behind.
        const bool copied = m_copiedLocation == run.location;
        const QImage image = copied ? symbol(true, symbolSize, QColor(52, 199, 89), scale)
                                    : symbol(false, symbolSize, copyColor, scale);
        if (image.isNull())
            return;
        // The same square as copyButtonRect() answers; the two must change together or clicks miss
        // the button.
        const QRectF button(rect->right() + buttonGap, rect->top(), rect->height(), rect->height());
        // In units, not pixels, or the symbol would be off centre on a scaled display.
        const QSizeF size = image.deviceIndependentSize();
        painter->drawImage(QPointF(button.center().x() - size.width() / 2, button.center().y() - size.height() / 2),
                           image);
    });
    painter->restore();
}

void LayoutManager::redrawAccountValues(TextRange selection) {
    if (!m_storage || m_storage->isEmpty())
        return;
    const AttributedString &text = m_storage->attributedString();
    // The selection may come from a longer text, so its start and length are held to the present
    // one. Whole lines are searched, which finds a value that a bare caret merely touches.
    const TextRange lines = text.lineRange(TextRange(std::min(selection.location, text.length()),
                                                     std::clamp<qsizetype>(selection.length, 0, text.length())));
    // Only the runs are looked at, never the layout: what is out of sight costs nothing to redraw.
    bool meets = false;
    text.enumerateAttribute(Key::accountValue, lines, [&](const QVariant &value, TextRange, bool &stop) {
        // One value is enough, since the update below covers everything anyway.
        meets = stop = value.isValid();
    });
    if (meets)
        Q_EMIT update(QRectF(0, 0, everything, everything));
}

void LayoutManager::fillBackgroundRectArray(QPainter *painter, const QTextBlock &block) {
    if (!m_storage)
        return;
    // Without the block's separator, which has no glyph to colour.
    const TextRange range(block.position(), block.length() - 1);
    m_storage->attributedString().enumerateAttribute(Key::backgroundColor, range,
                                                     [&](const QVariant &value, TextRange run, bool &) {
        // The run's first character decides for the whole run.
        if (!value.canConvert<QColor>() || isInCodeBlock(run.location))
            return;
        const QColor color = value.value<QColor>();
        for (const QRectF &rect : lineRects(run))
            painter->fillRect(rect, color);
    });
}

// --- Account values ---

std::optional<QRectF> LayoutManager::accountValueRect(TextRange range) const {
    // A range kept from before an edit may reach past the end; it gets no rectangle instead of a
    // wrong read.
    if (!m_storage || range.isEmpty() || range.upperBound() > m_storage->length())
        return std::nullopt;
    const QRectF rect = boundingRect(range);
    if (rect.isNull())
        return std::nullopt;
    // The styling leaves this much room after the value's last character for the button.
    const qreal width = rect.width() - NotesTextProcessor::accountButtonSpace(m_noteFont.pointSizeF());
    // The line of the last character, so for a wrapped value the box and its button are centred on
    // the line where it ends.
    const QRectF fragment = lineFragmentRect(range.upperBound() - 1);
    // With a limit of 22 and a line from 100 to 130, the box is 22 high and starts at 104.
    const qreal height = std::min(valueHeightLimit(m_noteFont), rect.height());
    const qreal y = fragment.center().y() - 0.5 * height;
    // Text that starts at 50 and is 80 wide without the button's room gives a box from 46 to 134;
    // the button then starts at 138.
    return QRectF(rect.x() - valueGrowth, y, width + 2 * valueGrowth, height);
}

std::optional<QRectF> LayoutManager::copyButtonRect(TextRange range) const {
    const std::optional<QRectF> value = accountValueRect(range);
    if (!value)
        return std::nullopt;
    // As wide as it is high, so it follows the height limit of the value's box.
    return QRectF(value->right() + buttonGap, value->top(), value->height(), value->height());
}

std::optional<LayoutManager::AccountValue> LayoutManager::accountValue(const QPointF &atCopyButton) const {
    if (!m_storage || m_storage->isEmpty())
        return std::nullopt;
    // The button stands beside the characters, so an exact hit would find none there; the fuzzy
    // one gives the nearest position, from which the line is taken.
    const int index = hitTest(atCopyButton, Qt::FuzzyHit);
    if (index < 0)
        return std::nullopt;
    const QTextBlock block = document()->findBlock(index);
    const QTextLine line = block.layout()->lineForTextPosition(index - block.position());
    if (!line.isValid())
        return std::nullopt;
    // Only this line's values are tried, which bounds the search to the characters near the point.
    const TextRange lineRange(block.position() + line.textStart(), line.textLength());
    const AttributedString &text = m_storage->attributedString();
    std::optional<AccountValue> found;
    text.enumerateAttribute(Key::accountValue, lineRange, [&](const QVariant &value, TextRange run, bool &stop) {
        // Runs without the attribute come with an invalid value and are passed over here as well.
        if (value.metaType() != QMetaType::fromType<QString>())
            return;
        // The run as styled, not cut by the line's ends.
        TextRange whole;
        text.attribute(Key::accountValue, run.location, &whole);
        const std::optional<QRectF> button = copyButtonRect(whole);
        if (!button || !button->adjusted(-buttonHitGrowth, -buttonHitGrowth, buttonHitGrowth, buttonHitGrowth)
                            .contains(atCopyButton))
            return;
        // The presence of the attribute at the value's start makes it secret; what the attribute
        // holds is not read.
        found = AccountValue{value.toString(), text.attribute(Key::accountSecret, whole.location).isValid(), whole};
        stop = true;
    });
    return found;
}

void LayoutManager::markCopied(TextRange range) {
    const qsizetype location = range.location;
    m_copiedLocation = location;
    Q_EMIT update(QRectF(0, 0, everything, everything));
    // A scheduler may keep the callback longer than this layout lives; the guarded pointer turns
    // null then and the callback does nothing.
    const QPointer<LayoutManager> self(this);
    auto reset = [self, location] {
        // A later copy owns the mark now.
        if (!self || self->m_copiedLocation != location)
            return;
        self->m_copiedLocation.reset();
        Q_EMIT self->update(QRectF(0, 0, everything, everything));
    };
    // The timer has this layout as its context and dies with it; a scheduler set from outside has
    // no such tie.
    if (m_copiedMarkScheduler)
        m_copiedMarkScheduler(copiedMarkDuration, std::move(reset));
    else
        QTimer::singleShot(copiedMarkDuration, this, std::move(reset));
}

// --- Over the text ---

void LayoutManager::drawTagPills(QPainter *painter, TextRange characterRange) {
    if (!m_storage || !UserDefaultsManagement::inlineTags())
        return;
    const AttributedString &text = m_storage->attributedString();
    // Asked once, as every pill of this pass has the same fill.
    const QColor fill = tagColor(false);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::white);
    text.enumerateAttribute(Key::tag, characterRange, [&](const QVariant &value, TextRange visibleRun, bool &) {
        if (!value.isValid())
            return;
        // The whole run, so a pill is not cut where the painted range ends.
        TextRange run;
        text.attribute(Key::tag, visibleRun.location, &run);
        // Met again where another attribute splits it: drawn once.
        if (run.location < visibleRun.location && run.location >= characterRange.location)
            return;
        const AttributedString::Attributes attributes = text.attributes(run.location);
        const QVariant fontValue = attributes.value(Key::font);
        // The pill's height and width come from the tag's font, so a run without one gets no pill.
        if (fontValue.metaType() != QMetaType::fromType<QFont>())
            return;
        const QFont font = fontValue.value<QFont>();
        const PillMetrics &metrics = pillMetrics(font);
        const qreal pillHeight = metrics.ascent + metrics.descent;
        // For an "A" 8 wide this is 2, so characters 60 wide get a pill of 60 - 3 + 2 = 59 before
        // rounding out.
        const qreal extra = 0.25 * metrics.widthOfA;

        for (QTextBlock block = document()->findBlock(int(run.location));
             block.isValid() && block.position() < run.upperBound(); block = block.next()) {
            // The run may go on past the blocks in sight, where a block can still be estimated and
            // have no lines to walk.
            ensureBlock(block);
            const QTextLayout *layout = block.layout();
            const QPointF origin(textOrigin().x(), blockTop(block.blockNumber()));
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const qsizetype lineStart = block.position() + line.textStart();
                // One pill for each line the tag is on; a line it does not reach gives no part.
                const std::optional<TextRange> part = run.intersection(TextRange(lineStart, line.textLength()));
                if (!part || part->isEmpty())
                    continue;
                const QRectF glyphs = QRectF(boundingRect(*part).toAlignedRect());
                // Centres the pill in a taller line: 30 against 18 leaves 6 above. A lower line
                // gives 0, so the pill does not start above its characters.
                const qreal offset = std::max<qreal>(0, (glyphs.height() - pillHeight) * 0.5);
                const QRectF pill = QRectF(QRectF(glyphs.left(), glyphs.top() + offset,
                                                  glyphs.width() - pillShrink + extra, pillHeight)
                                               .toAlignedRect());
                // This covers the text drawBlock() has drawn already, which is why the glyphs are
                // drawn once more.
                drawRoundedBox(painter, pill.toRect(), pillRadius, fill, QColor());
                // The glyphs the text engine shaped already, again in white over the pill.
                const int from = int(part->location - block.position());
                // Glyph runs are placed from the layout's origin, so the block's own position puts
                // them exactly over the first drawing. Their colour is the white pen set above.
                for (const QGlyphRun &glyphRun : layout->glyphRuns(from, int(part->length)))
                    painter->drawGlyphRun(origin, glyphRun);
            }
        }
    });
    painter->restore();
}

std::optional<qsizetype> LayoutManager::characterIndex(const QPointF &point) const {
    const int position = hitTest(point, Qt::FuzzyHit);
    // The document counts a final separator that is no character of the text.
    const qsizetype length = document()->characterCount() - 1;
    // A hit on the right half of a character gives the position after it: on character 7 that is
    // 8, whose rectangle does not hold the point, so 7 is tried next. A miss of -1 fails the
    // bounds for both.
    for (const qsizetype index : {qsizetype(position), qsizetype(position) - 1}) {
        if (index >= 0 && index < length && boundingRect(TextRange(index, 1)).contains(point))
            return index;
    }
    return std::nullopt;
}

QRectF LayoutManager::caretRect(qsizetype position) const {
    const QTextBlock block = document()->findBlock(int(position));
    // Also turns away a block the layout has no rectangle for yet, before its state is read.
    if (!block.isValid() || blockBoundingRect(block).isNull())
        return {};
    const BlockState &state = ensureBlock(block);
    const QTextLine line = block.layout()->lineForTextPosition(int(position - block.position()));
    if (!line.isValid())
        return {};
    // There is one fragment for each line of the block's QTextLayout, in the same order.
    const LineFragment &fragment = state.lines[std::size_t(line.lineNumber())];
    const qreal x = textOrigin().x() + line.cursorToX(int(position - block.position()));
    const qreal top = blockTop(block.blockNumber()) + fragment.top;
    qreal height = fragment.height;
    // At the end the caret shows how high the next typed character will be. After a line break the
    // note's font counts, so a new line below a heading does not get the heading's tall caret.
    if (m_storage && !m_storage->isEmpty() && position == m_storage->length()) {
        const qsizetype last = m_storage->length() - 1;
        const QVariant font = m_storage->attributedString().attribute(Key::font, last);
        const bool lineEnd = m_storage->string().at(last) == u'\n';
        height = lineHeight(!lineEnd && font.metaType() == QMetaType::fromType<QFont>() ? font.value<QFont>()
                                                                                       : m_noteFont);
    }
    // QTextEdit::setCursorWidth() keeps the width here.
    bool set = false;
    // Without a usable number in the property the caret is 1 wide, and a set width below 1 is
    // raised to 1 so it stays visible.
    const int width = property("cursorWidth").toInt(&set);
    return QRectF(x, top, set ? std::max(1, width) : 1, height);
}
