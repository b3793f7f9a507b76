#pragma once

#include "app/View/BlockHeightIndex.h"
#include "core/TextRange.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QTextLayout>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QRNTextAttachmentCell;
class QTextFragment;
class TextStorage;
class TextStorageProcessor;

// The editor's document layout. Each block is laid out in its own QTextBlock::layout(), whose
// formats are the styling's; the line heights follow the editor's rules (line-height multiple
// with the extra room centred on the baseline, room for attachments, collapsed fence lines and
// surplus empty lines). Block heights are kept in a running-sum index, so an edit lays out the
// blocks it touched and moves the later ones in O(log n). With non-contiguous layout a block
// the edits did not reach is laid out when it is first drawn, hit-tested or measured, and
// estimated until then.
//
// Coordinates are the document's: the text container stands at textContainerInset(), its lines
// start lineFragmentPadding() further in. A block's bounding rectangle starts where its lines
// start, as QTextEdit expects of blockBoundingRect().
class LayoutManager : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    // Makes a layout for the storage's document and installs it there; the document owns it.
    static LayoutManager *install(TextStorage &storage);

    // The edit pipeline of the same editor, for the note's code blocks; not owned.
    TextStorageProcessor *processor() const { return m_processor; }
    void setProcessor(TextStorageProcessor *processor) { m_processor = processor; }

    double lineHeightMultiple() const { return m_lineHeightMultiple; }
    // Takes effect at the next layout of each block: call refreshLayoutSoftly() after it.
    void setLineHeightMultiple(double multiple) { m_lineHeightMultiple = multiple; }

    // Off: every block is laid out at once, and after every change.
    bool allowsNonContiguousLayout() const { return m_nonContiguous; }
    void setAllowsNonContiguousLayout(bool allowed);

    qreal lineFragmentPadding() const { return m_padding; }
    void setLineFragmentPadding(qreal padding);
    QSizeF textContainerInset() const { return m_inset; }
    // How far the text stands above the inset's top, as the editor wants its first line higher.
    void setTextOriginLift(qreal lift);
    // Where the first line's top stands: the inset less the lift.
    qreal textTop() const;
    void setTextContainerInset(const QSizeF &inset);
    // The document's text width less the horizontal inset on both sides.
    qreal textContainerWidth() const;

    // Where the caret stands: an empty line under the caret does not collapse. The blocks it
    // leaves and enters are laid out again.
    void setSelectedRange(TextRange selection);
    TextRange selectedRange() const { return m_selection; }

    // The font's default line height times the multiple: the height of the caret.
    qreal lineHeight(const QFont &font) const;
    // Inside one of the note's code blocks, as the edit pipeline last found them.
    bool isInCodeBlock(qsizetype characterIndex) const;
    // A second or later empty line in a row, outside code blocks and not under the caret.
    bool isCollapsedBlankLine(qsizetype characterIndex) const;

    // Lays out the whole text again (after a setting changed) and redraws it.
    void refreshLayoutSoftly();
    // Lays out the blocks of the range again.
    void invalidateLayout(TextRange range);

    // --- Geometry for what is drawn around the text and for the view ---
    // The line fragment holding the character: the container's width, the line's height.
    QRectF lineFragmentRect(qsizetype characterIndex) const;
    // What the characters of the range cover on their lines, line by line united.
    QRectF boundingRect(TextRange range) const;
    // The same, one rectangle per line.
    QList<QRectF> lineRects(TextRange range) const;
    // The characters of the blocks that meet the rectangle, laying those out.
    TextRange characterRange(const QRectF &rect) const;

    // --- Drawn around the text (LayoutManagerDrawing.cpp) ---
    // Code-block backgrounds, account decorations and rule lines of the characters, below the text.
    void drawBackground(QPainter *painter, TextRange characterRange);
    void drawCodeBlockBackground(QPainter *painter, TextRange characterRange);
    void drawAccountDecorations(QPainter *painter, TextRange characterRange);
    // Background colours of the characters of the block, kept off code blocks.
    void fillBackgroundRectArray(QPainter *painter, const QTextBlock &block);
    // Tags as pills over their runs, one per line fragment; none with "inlineTags" off.
    void drawTagPills(QPainter *painter, TextRange characterRange);
    // Of an account value's characters, in document coordinates.
    std::optional<QRectF> accountValueRect(TextRange range) const;
    std::optional<QRectF> copyButtonRect(TextRange range) const;
    struct AccountValue {
        QString value;
        bool secret = false;
        TextRange range;
    };
    // The value whose copy button (grown by 2 on every side) holds the point, in document coordinates.
    std::optional<AccountValue> accountValue(const QPointF &atCopyButton) const;
    // The button of the value at range shows a check mark for copiedMarkDuration.
    void markCopied(TextRange range);
    std::optional<qsizetype> copiedLocation() const { return m_copiedLocation; }
    static constexpr std::chrono::milliseconds copiedMarkDuration{1200};
    // Runs the end of the copied mark later; tests take the callback and run it themselves.
    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    void setCopiedMarkScheduler(Scheduler scheduler) { m_copiedMarkScheduler = std::move(scheduler); }
    // The character whose glyph holds the point, in document coordinates.
    std::optional<qsizetype> characterIndex(const QPointF &point) const;
    // Fixed, in light and dark appearance alike.
    static QColor caretColor();
    // Where the caret at the position is drawn: 2 wide; at the end of a text its height follows
    // the last character's font.
    QRectF caretRect(qsizetype position) const;

    // How many times a block was laid out, for tests and measurements.
    qsizetype blockLayoutCount() const { return m_layoutCount; }

    // The height rule of an ordinary line, from its measures.
    struct LineMeasures {
        qreal defaultLineHeight = 0;
        qreal defaultBaselineOffset = 0;
        // What the text engine found: the tallest ascent on the line, attachments included.
        qreal proposedBaselineOffset = 0;
        bool hasAttachment = false;
        qreal attachmentHeight = 0;
        std::optional<qreal> paragraphLineSpacing;
    };
    struct FragmentHeight {
        qreal height = 0;
        qreal baselineOffset = 0;
        friend bool operator==(const FragmentHeight &, const FragmentHeight &) = default;
    };
    static FragmentHeight lineFragmentHeight(const LineMeasures &line, double lineHeightMultiple);

    // --- QAbstractTextDocumentLayout ---
    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat &format) override;
    void positionInlineObject(QTextInlineObject, int, const QTextFormat &) override {}

private:
    explicit LayoutManager(QTextDocument *document);

    struct LineFragment {
        qreal top = 0;
        qreal height = 0;
    };
    struct BlockState {
        // Laid out, not estimated.
        bool exact = false;
        // A line is lower than its text: its drawing is kept inside its fragment.
        bool clipped = false;
        std::vector<LineFragment> lines;
    };
    struct FontMeasures {
        qreal lineHeight = 0;
        qreal ascent = 0;
        qreal averageCharWidth = 0;
    };
    // What a block's estimate takes from its text and formats, so a new width alone re-estimates
    // without reading them again.
    struct EstimateMeasures {
        // The block's length they were taken at; -1: none taken.
        int length = -1;
        bool empty = false;
        // A height no width changes (the extra line, a collapsed fence), margins included.
        std::optional<qreal> fixedHeight;
        qreal lineHeight = 0;
        qreal textWidth = 0;
        qreal horizontalMargins = 0;
        qreal margins = 0;
    };

    // --- Layout (LayoutManager.cpp) ---
    qreal availableWidth() const;
    QPointF textOrigin() const;
    qreal blockTop(int blockNumber) const;
    // The blocks [first, first + removed) of the index became [first, first + added).
    void replaceBlocks(int first, int removed, int added);
    // Room for `count` blocks in the block lists, and for the rest of a text still filling in.
    void reserveBlocks(std::size_t count);
    // Lays out or estimates each block of the range, as the layout mode wants.
    // `reuseMeasures`: only the width changed, so estimates keep what they took from the blocks.
    void refreshBlocks(int first, int last, bool layOut, bool reuseMeasures = false);
    void layOutEverything();
    // Lays the block out when it is only estimated; answers its state.
    const BlockState &ensureBlock(const QTextBlock &block) const;
    void layoutBlock(const QTextBlock &block) const;
    qreal estimateBlock(const QTextBlock &block, int blockNumber, bool reuseMeasures) const;
    EstimateMeasures estimateMeasures(const QTextBlock &block) const;
    void setBlockHeight(int blockNumber, qreal height) const;
    // Heights that changed outside documentChanged(): told at once, or once the event loop is
    // back when they changed while drawing.
    void heightsChanged(qreal fromY) const;
    void notifyLater(qreal fromY) const;
    void notifyNow(qreal fromY);
    bool isLayoutCurrent() const;
    int lineAt(const BlockState &state, qreal localY) const;

    // --- Line rules (LayoutManagerHeights.cpp) ---
    FragmentHeight fragmentHeight(const QTextBlock &block, const QTextBlockFormat &blockFormat, const QTextLine &line,
                                  const QList<QTextLayout::FormatRange> &formats) const;
    FragmentHeight extraLineFragment() const;
    bool isExtraLine(const QTextBlock &block) const;
    // isCollapsedBlankLine() at the start of a block of no text.
    bool isCollapsedEmptyBlock(const QTextBlock &block) const;
    // The character at this place in the block carries a true collapsedCodeFence.
    static bool isCollapsedFence(int positionInBlock, const QList<QTextLayout::FormatRange> &formats);
    // The measures of the line's font: the one of greatest default line height among the fonts
    // of its shown runs, else the document's.
    FontMeasures font(int start, int length, const QList<QTextLayout::FormatRange> &formats) const;
    // Whether the characters hold attachments, and the greatest height among them.
    std::pair<bool, qreal> hasAttachment(const QTextBlock &block, int start, int length) const;
    bool isObjectFormat(const QTextFragment &fragment) const;
    FontMeasures measures(const QFont &font) const;
    // Of a styling format's font, by its look number.
    FontMeasures measures(const QTextFormat &format) const;
    static std::optional<qreal> paragraphLineSpacing(const QTextBlockFormat &format);

    // --- Drawing (LayoutManagerDrawing.cpp) ---
    void drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block, const QRectF &clip);
    // A value's background is left out while the selection meets it: its whole rectangle is
    // redrawn when the selection comes or goes.
    void redrawAccountValues(TextRange selection);

    // --- Inline objects (LayoutManagerObjects.cpp) ---
    void registerAttachmentCell();

    TextStorageProcessor *m_processor = nullptr;
    TextStorage *m_storage = nullptr;
    std::optional<qsizetype> m_copiedLocation;
    Scheduler m_copiedMarkScheduler;
    double m_lineHeightMultiple = 1.4;
    bool m_nonContiguous = true;
    qreal m_padding = 10;
    QSizeF m_inset{0, 0};
    qreal m_originLift = 0;
    TextRange m_selection;
    QFont m_noteFont;
    QRNTextAttachmentCell *m_cell = nullptr; // a child

    // Per block, by block number; mutable since measuring lays out.
    mutable BlockHeightIndex m_heights;
    mutable std::vector<BlockState> m_blocks;
    // One per block, beside m_blocks.
    mutable std::vector<EstimateMeasures> m_estimates;
    QFont m_measuredDefaultFont;
    // What the blocks were laid out for; another width lays out everything again.
    qreal m_laidOutWidth = -1;
    mutable QHash<QFont, FontMeasures> m_fontMeasures;
    mutable QHash<int, FontMeasures> m_lookMeasures;
    // By the document's format number: -1 not looked at yet, 1 an attachment's.
    mutable std::vector<signed char> m_objectFormats;
    mutable qsizetype m_layoutCount = 0;
    bool m_drawing = false;
    mutable bool m_notifyScheduled = false;
    mutable qreal m_notifyFrom = 0;
    QSizeF m_lastSize{0, 0};
};
