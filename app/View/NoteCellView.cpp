/*
 * Measures and paints the rows of the note list. applyStaticStyle turns the settings into fonts, a
 * margin and a number of preview lines, which later painting reads, so it has to run again
 * whenever the settings change. sizeHint gives a row's height from the note's row facts and puts
 * off notes whose facts are not there yet. paint handles a swiped row and hands over to paintRow,
 * which draws the badge, date, title, preview, thumbnails and separator with positions from
 * NoteCellLayout.
 */
#include "app/View/NoteCellView.h"

#include "app/View/NoteCellLayout.h"
#include "app/View/NoteListModel.h"
#include "app/View/NoteSymbols.h"
#include "app/View/NotesTableView.h"
#include "app/View/RowThumbnails.h"
#include "core/Business/Note.h"
#include "core/NamedColors.h"
#include "core/UserDefaultsManagement.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

// Far enough ahead that a note's memory arrives before its row is measured.
constexpr int rowFactsPrefetchDistance = 8;

// The rows' secondary texts: the preview and the date.
QColor secondary(const QColor &text) {
    QColor color = text;
    color.setAlphaF(0.62f);
    return color;
}

// Line ends show as spaces in a row.
QString oneLine(const QString &text) {
    // Characters are replaced one for one, so the length stays the same and "\r\n" becomes two
    // spaces.
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

} // namespace

// Fonts are sized in pixels to match the layout's constants. A stored margin is taken only from 0
// to below a million, which keeps the cast to int in range.
NoteCellView::NoteCellView(NotesTableView *table) : QStyledItemDelegate(table), m_table(table) {
    m_titleFont = QApplication::font();
    m_titleFont.setPixelSize(NoteCellLayout::titleFontPixels);
    m_titleFont.setWeight(QFont::DemiBold);
    m_dateFont = QApplication::font();
    m_dateFont.setPixelSize(NoteCellLayout::dateFontPixels);
    m_previewFont = QApplication::font();
    m_previewFont.setPixelSize(m_settings.previewFontSize);
    // The rows keep the last margin until a styling pass works out a new one.
    if (const auto stored = UserDefaultsManagement::cellViewFrameOriginY(); stored && *stored >= 0 && *stored < 1e6)
        m_margin = static_cast<int>(*stored);
}

void NoteCellView::applyStaticStyle(const NoteListSettings &settings) {
    // Stored before the font size is checked, so the other settings take effect even when the
    // preview font is left alone.
    m_settings = settings;
    m_mainText = NamedColors::color(QStringLiteral("mainText"));

    // Sizes here are pixels, the unit of the row heights. A font needs a size; without one the
    // preview stays as it was.
    if (settings.previewFontSize <= 0)
        return;
    m_previewFont = settings.noteFont;
    m_previewFont.setPixelSize(settings.previewFontSize);
    // Negative spacing asks for a single line; the margin and the measured line height stay as
    // they were.
    if (settings.cellSpacing < 0) {
        m_previewLines = 1;
        return;
    }
    // Measured after the font is set, because the number of lines is worked out from it and
    // drawPreview spaces its lines by it.
    m_previewLineHeight = NoteCellLayout::lineHeight(m_previewFont);
    const auto style = NoteCellLayout::previewStyle(settings.cellSpacing, m_previewLineHeight,
                                                    settings.horizontalOrientation, settings.hidePreview);
    // The stored margin is written only when it differs, so repeated styling passes do not write
    // the same value again.
    if (style.margin) {
        m_margin = *style.margin;
        const auto stored = UserDefaultsManagement::cellViewFrameOriginY();
        if (!stored || *stored != *style.margin)
            UserDefaultsManagement::setCellViewFrameOriginY(*style.margin);
    }
    m_previewLines = style.lines;
}

bool NoteCellView::needsLoading(const Note &note) {
    return !note.rowFacts().hasListData;
}

// Without a note the row gets the plain height, with no room for pictures.
int NoteCellView::rowHeight(const Note *note) const {
    return note ? rowHeight(*note, note->rowFacts())
                : NoteCellLayout::rowHeight(m_settings.cellSpacing, m_settings.horizontalOrientation,
                                            m_settings.hidePreviewImages, std::nullopt);
}

int NoteCellView::rowHeight(const Note &note, const Note::RowFacts &facts) const {
    // Measured for every row of the list at each rebuild: only a row that shows pictures grows,
    // so the others read nothing more than whether they have any.
    std::optional<NoteCellLayout::RowNote> measured;
    // When pictures are not shown in the rows, `measured` stays empty: the layout returns the
    // plain height then, whatever the note holds.
    if (!m_settings.horizontalOrientation && !m_settings.hidePreviewImages) {
        if (facts.hasImages)
            measured = NoteCellLayout::RowNote{true, !note.preview().isEmpty(), note.getTitle().has_value()};
        else
            measured = NoteCellLayout::RowNote{false, false, false};
    }
    return NoteCellLayout::rowHeight(m_settings.cellSpacing, m_settings.horizontalOrientation,
                                     m_settings.hidePreviewImages, measured);
}

QSize NoteCellView::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const {
    const QList<std::shared_ptr<Note>> &notes = m_table->noteListModel().notes();
    const int row = index.row();
    if (row < 0 || row >= notes.size())
        return QSize(0, rowHeight(nullptr));
    // A layout asks row after row: the note some rows on is on its way from memory meanwhile.
    if (const int ahead = row + rowFactsPrefetchDistance; ahead < notes.size())
        notes.at(ahead)->prefetchRowFacts();
    // No copy of the pointer: asked for thousands of rows in a row.
    const Note &note = *notes.at(row);
    // One copy serves both the check and the height, so the two cannot rest on different states of
    // the note.
    const Note::RowFacts facts = note.rowFacts();
    if (!facts.hasListData) {
        // Measured again once the note is loaded; reading it here would stall the list.
        m_table->measureLater(notes.at(row));
        // A provisional plain height: the row may grow when it is measured again with its pictures
        // known.
        return QSize(0, rowHeight(nullptr));
    }
    return QSize(0, rowHeight(note, facts));
}

void NoteCellView::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const qreal slid = m_table->swipeOffset(index.row());
    // A row that is not swiped is painted where it lies, with no action behind it.
    if (slid <= 0) {
        paintRow(painter, option, index);
        return;
    }
    // A swiped row: its action behind, the row moved left by the distance.
    const QRectF action = m_table->rowSwipe().actionRect(option.rect);
    painter->save();
    // The desktop's destructive red.
    painter->fillRect(action, QColor(0xe0, 0x1b, 0x24));
    painter->setClipRect(action);
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::white);
    // The title stays in the trailing action's width while the row slides on past it.
    const qreal width = std::min(action.width(), RowSwipe::actionWidth);
    // The text box hangs from the action's right edge. While the action is narrower than the full
    // width, the box is as narrow as the action and the clip cuts what does not fit.
    painter->drawText(QRectF(action.right() - width, action.top(), width, action.height()), Qt::AlignCenter, tr("Delete"));
    // Ends the clip to the action area before the row is drawn; otherwise the row would show only
    // inside that area.
    painter->restore();
    // The option is const, so a copy is moved, by whole pixels: a slide of 30.4 moves the row 30
    // to the left.
    QStyleOptionViewItem moved(option);
    moved.rect.translate(-qRound(slid), 0);
    paintRow(painter, moved, index);
}

// Draws the date before the title, because the date's width decides how much of the title fits.
// From the translate on, positions count from the row's top left corner, as NoteCellLayout gives
// them.
void NoteCellView::paintRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const NoteListModel &model = m_table->noteListModel();
    const std::shared_ptr<Note> note = model.noteAt(index.row());
    if (!note)
        return;
    const NoteListModel::Headers &headers = model.headers(index.row());

    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The background and selection go beneath everything else, and before the translate, because
    // option.rect is in the view's coordinates.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group = !option.state.testFlag(QStyle::State_Enabled) ? QPalette::Disabled
                                       : option.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                                                     : QPalette::Inactive;
    const QPalette &palette = option.palette;
    const QColor onSelection = palette.color(group, QPalette::HighlightedText);
    // Selection comes first, then the named colour, and the palette's text colour when there is
    // none.
    const QColor titleColor = selected ? onSelection : m_mainText.value_or(palette.color(group, QPalette::Text));
    const QColor secondaryColor = selected ? onSelection : secondary(palette.color(group, QPalette::Text));
    // The system accent colour; on a selected row it would vanish into the selection.
    const QColor accent = selected ? onSelection : palette.color(group, QPalette::Highlight);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    const QRectF row(option.rect);
    painter->save();
    // Set before the translate for the same reason: afterwards this rectangle would be shifted
    // twice.
    painter->setClipRect(option.rect);
    painter->translate(row.topLeft());

    drawBadge(*painter, *note, ratio, accent);

    const bool showDate = !m_settings.hideDate && !headers.date.isEmpty();
    // Stays 0 when no date is shown, which gives its room to the title.
    qreal dateWidth = 0;
    if (showDate) {
        const QFontMetricsF metrics(m_dateFont);
        dateWidth = metrics.horizontalAdvance(headers.date);
        painter->setFont(m_dateFont);
        painter->setPen(secondaryColor);
        const qreal x = row.width() - NoteCellLayout::rightInset - dateWidth;
        // Drawing at a point places the baseline there, so the ascent is added to the wanted top
        // edge.
        painter->drawText(QPointF(x, NoteCellLayout::dateTop(m_margin) + metrics.ascent()), headers.date);
    }

    // In a row 300 wide with a date of 50, the title gets 300 - 23 - 15 - 50 - 5 = 207; without a
    // date it gets 262.
    const qreal titleWidth = row.width() - NoteCellLayout::textLeft - NoteCellLayout::rightInset - dateWidth
                             - (showDate ? NoteCellLayout::titleToDate(m_settings.hideDate) : 0);
    if (titleWidth > 0 && !headers.title.isEmpty()) {
        const QFontMetricsF metrics(m_titleFont);
        painter->setFont(m_titleFont);
        painter->setPen(titleColor);
        painter->drawText(QPointF(NoteCellLayout::textLeft, NoteCellLayout::titleTop(m_margin) + metrics.ascent()),
                          metrics.elidedText(oneLine(headers.title), Qt::ElideRight, titleWidth));
    }

    // Both 0 and -1 lines mean that no preview is drawn.
    if (!m_settings.horizontalOrientation && m_previewLines >= 1)
        drawPreview(*painter, headers.preview, headers.isInSelectedFolder, row, ratio, secondaryColor,
                    selected ? onSelection : secondaryColor);

    // Called for rows without pictures too, since it also clears what is held for such a row.
    drawThumbnails(*painter, index.row(), note, headers, row.height());

    const QRectF separator = NoteCellLayout::separatorRect(row.size(), ratio);
    // A row no wider than the two insets together, 23 + 15 = 38, leaves a width of 0 and gets no
    // line.
    if (!separator.isEmpty()) {
        QColor line = palette.color(group, QPalette::Text);
        line.setAlphaF(0.14f);
        painter->fillRect(separator, line);
    }
    painter->restore();
}

void NoteCellView::drawBadge(QPainter &painter, const Note &note, qreal ratio, const QColor &color) const {
    const NoteCellLayout::Badge badge =
        NoteCellLayout::badge(note.isPublished(), note.isEncrypted(), note.isUnlocked(), note.isPinned());
    if (!badge.shown)
        return;
    qreal size = NoteCellLayout::badgeSymbolSize;
    // The first symbol is tried at the standard size and the fallback at its own. `size` follows
    // the one used, so badgeRect centres it; if neither can be made, nothing is drawn.
    std::optional<QPixmap> image = NoteSymbols::symbol(badge.symbol, QSizeF(size, size), ratio, color);
    if (!image && !badge.fallback.isEmpty()) {
        size = badge.fallbackSize;
        image = NoteSymbols::symbol(badge.fallback, QSizeF(size, size), ratio, color);
    }
    if (image)
        painter.drawPixmap(NoteCellLayout::badgeRect(m_margin, size).topLeft(), *image);
}

void NoteCellView::drawThumbnails(QPainter &painter, int row, const std::shared_ptr<Note> &note,
                                  const NoteListModel::Headers &headers, qreal rowHeight) const {
    RowThumbnails &thumbnails = m_table->rowThumbnails();
    const std::optional<QList<QUrl>> urls = note->imageUrl();
    if (m_settings.hidePreviewImages || m_settings.horizontalOrientation || !urls || urls->isEmpty()) {
        // The row number may have belonged to a note with pictures before, so the row is cleared
        // and not merely skipped.
        thumbnails.clear(row);
        return;
    }
    const QList<QImage> images = thumbnails.images(row, note, *urls);
    // No image to draw yet means no frame either, so the room stays blank.
    if (images.isEmpty())
        return;
    // A preview of blanks alone counts as none, and the thumbnails are then centred instead of
    // placed below it.
    const bool hasPreview = !headers.preview.trimmed().isEmpty() && m_previewLines >= 1;
    // With margin 11 and two lines of 15 this is 11 + 21 + 30 + 3 = 65, so the thumbnails start at
    // 71. The value matters only when there is a preview.
    const qreal previewBottom = NoteCellLayout::previewTop(m_margin) + m_previewLines * m_previewLineHeight
                                + (m_previewLines - 1) * NoteCellLayout::previewLineSpacing;
    const qreal top = NoteCellLayout::thumbnailTop(rowHeight, !headers.title.isEmpty(), hasPreview, previewBottom);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int slot = 0; slot < std::min<int>(images.size(), RowThumbnails::slotCount); ++slot) {
        const QRectF rect = NoteCellLayout::thumbnailRect(slot, top);
        QPainterPath rounded;
        rounded.addRoundedRect(rect, 4, 4);
        painter.setClipPath(rounded);
        painter.drawImage(rect, images.at(slot));
        // The outline is drawn unclipped, or the rounded path would cut into its edge. The restore
        // after the loop brings the row's clip back.
        painter.setClipping(false);
        painter.setPen(QPen(QColor(Qt::darkGray), 1));
        // Half a pixel inwards, so that the one pixel pen, centred on its path, stays within the
        // picture's rectangle.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    painter.restore();
}

// Draws an optional folder symbol and then the text, either as one elided line or as a wrapped
// layout. Only the first line is indented past the symbol.
void NoteCellView::drawPreview(QPainter &painter, const QString &text, bool withFolder, const QRectF &row,
                               qreal ratio, const QColor &color, const QColor &folderColor) const {
    const qreal width = row.width() - NoteCellLayout::textLeft - NoteCellLayout::rightInset;
    if (width <= 0)
        return;
    const QFontMetricsF metrics(m_previewFont);
    const qreal top = NoteCellLayout::previewTop(m_margin);
    const qreal step = m_previewLineHeight + NoteCellLayout::previewLineSpacing;
    qreal indent = 0;

    if (withFolder) {
        // The symbol stands on the first line like a character: cap height and two pixels, one
        // pixel below the baseline.
        const qreal height = metrics.capHeight() + 2;
        // The indent is set only once the symbol is drawn; if it cannot be made, the text starts
        // at the usual left edge.
        if (const auto aspect = NoteSymbols::aspectRatio(QStringLiteral("folder"))) {
            const QSizeF size(std::round(height * *aspect), height);
            if (const auto symbol = NoteSymbols::symbol(QStringLiteral("folder"), size, ratio, folderColor)) {
                const qreal baseline = top + metrics.ascent();
                painter.drawPixmap(QPointF(NoteCellLayout::textLeft, baseline - height + 1), *symbol);
                indent = size.width() + metrics.horizontalAdvance(u' ');
            }
        }
    }
    // Checked after the symbol, so a note without preview text still shows its folder.
    if (text.isEmpty())
        return;

    painter.setFont(m_previewFont);
    painter.setPen(color);
    const QString line = oneLine(text);
    // A single line needs no wrapping: eliding it to the width left of the indent is enough.
    if (m_previewLines == 1) {
        painter.drawText(QPointF(NoteCellLayout::textLeft + indent, top + metrics.ascent()),
                         metrics.elidedText(line, Qt::ElideRight, width - indent));
        return;
    }

    QTextLayout layout(line, m_previewFont, painter.device());
    QTextOption options;
    options.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(options);
    layout.beginLayout();
    int elided = -1;
    for (int number = 0; number < m_previewLines; ++number) {
        QTextLine textLine = layout.createLine();
        // The text ran out before the lines did.
        if (!textLine.isValid())
            break;
        const qreal x = number == 0 ? indent : 0;
        // The width comes before the position and the length check, because it decides how much
        // text the line takes.
        textLine.setLineWidth(width - x);
        // Puts each baseline at a fixed step, whatever the line's own ascent: with a line height
        // of 15 the second lies 18 below the first. A taller fallback font therefore does not push
        // lines apart.
        textLine.setPosition(QPointF(x, number * step + metrics.ascent() - textLine.ascent()));
        // The last line ends in an ellipsis instead of breaking.
        if (number == m_previewLines - 1 && textLine.textStart() + textLine.textLength() < line.size())
            elided = number;
    }
    layout.endLayout();
    // The layout's lines are placed relative to its own corner, and the origin moves them into the
    // row.
    const QPointF origin(NoteCellLayout::textLeft, top);
    for (int number = 0; number < layout.lineCount(); ++number) {
        const QTextLine textLine = layout.lineAt(number);
        if (number != elided) {
            textLine.draw(&painter, origin);
            continue;
        }
        const qreal x = number == 0 ? indent : 0;
        // Takes all the text from this line's start, not just what fitted, so that eliding has
        // something to cut and adds the ellipsis. The baseline is the one the layout gave the
        // line.
        painter.drawText(QPointF(origin.x() + x, top + number * step + metrics.ascent()),
                         metrics.elidedText(line.mid(textLine.textStart()), Qt::ElideRight, width - x));
    }
}
