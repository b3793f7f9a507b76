#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class Project;
class QFont;

// What a note row shows and how high it is, as pure functions of the list settings and of what
// the note holds, so they are worked out without a screen. Lengths are device-independent
// pixels, the unit of the row heights the settings ask for.
class NoteCellLayout {
public:
    // Title, preview and separator start here; the badge sits in the gutter before it.
    static constexpr qreal textLeft = 23;
    static constexpr qreal rightInset = 15;
    static constexpr qreal previewLineSpacing = 3;
    // The preview starts below the title's band, whatever the title's font.
    static constexpr qreal titleBand = 21;
    static constexpr qreal badgeBox = 20;
    static constexpr qreal badgeSymbolSize = 14;
    static constexpr int titleFontPixels = 13;
    static constexpr int dateFontPixels = 11;

    struct PreviewStyle {
        // -1: no lines, and the preview takes no room.
        int lines = 0;
        // Absent: the rows keep the margin they had.
        std::optional<int> margin;
    };
    // How many preview lines of `lineHeight` fit in the cell spacing, and the top margin that
    // centres them.
    static PreviewStyle previewStyle(int cellSpacing, int lineHeight, bool horizontalOrientation, bool hidePreview);
    // One preview line: ascent, descent and leading, rounded up.
    static int lineHeight(const QFont &font);

    struct RowNote {
        bool hasImages = false;
        bool hasPreview = false;
        bool hasTitle = false;
    };
    // Absent note: a row past the end of the list.
    static int rowHeight(int cellSpacing, bool horizontalOrientation, bool hidePreviewImages,
                         const std::optional<RowNote> &note);

    // The note lies directly in the sidebar's selected folder, which then leads its preview
    // with a folder symbol.
    static bool isInSelectedFolder(bool showSubfolderNotes, const Project *selected, const Project *noteProject);

    struct Badge {
        bool shown = false;
        QString symbol;
        // Drawn when the symbol cannot be; empty: nothing is drawn instead.
        QString fallback;
        qreal fallbackSize = 0;
    };
    static Badge badge(bool published, bool encrypted, bool unlocked, bool pinned);

    // One device pixel along the row's bottom, clear of the gutter and the right inset.
    static QRectF separatorRect(const QSizeF &row, qreal pixelRatio);

    static qreal titleTop(int margin) { return margin + 1.5; }
    static qreal dateTop(int margin) { return margin + 3.5; }
    static qreal previewTop(int margin) { return margin + titleBand; }
    // The title leaves this much room before the date.
    static qreal titleToDate(bool hideDate) { return hideDate ? 0 : 5; }
    static QRectF badgeRect(int margin, qreal size);

    // The thumbnail slots, side by side under the text.
    static constexpr qreal thumbnailSlot = 48;
    static constexpr qreal thumbnailGap = 6;
    static constexpr qreal titleLabelHeight = 17;
    // Below the preview; without one, centred in the room the title leaves.
    static qreal thumbnailTop(qreal rowHeight, bool hasTitle, bool hasPreview, qreal previewBottom);
    static QRectF thumbnailRect(int slot, qreal top);
};
