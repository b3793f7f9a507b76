// Layout and geometry: which blocks are laid out when, where they stand, and hit tests.
#include "app/View/LayoutManager.h"

#include "core/TextStorage.h"
#include "core/TextStorageHighlighter.h"
#include "core/UserDefaultsManagement.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Without a text width nothing wraps.
constexpr qreal unlimitedWidth = 1e6;
// An edit touching up to this many blocks lays them out at once even with non-contiguous
// layout, so the text below them does not move when they are drawn.
constexpr int eagerBlocks = 64;
constexpr qreal everything = 1e9;
// A block measured for the view (the caret's place, scrolling to it) is laid out together with
// the blocks this far above it, so that the screen around it does not move once drawn.
constexpr qreal lookBehind = 1500;

} // namespace

LayoutManager *LayoutManager::install(TextStorage &storage) {
    auto *layout = new LayoutManager(storage.document());
    layout->m_storage = &storage;
    // Background colours are filled by the layout, which keeps them off code blocks.
    if (TextStorageHighlighter *highlighter = storage.highlighter())
        highlighter->setDrawsBackgrounds(false);
    storage.setDocumentLayout(layout);
    return layout;
}

LayoutManager::LayoutManager(QTextDocument *document)
    : QAbstractTextDocumentLayout(document), m_lineHeightMultiple(UserDefaultsManagement::lineHeightMultiple()),
      m_noteFont(UserDefaultsManagement::noteFont()) {
    registerAttachmentCell();
}

void LayoutManager::setAllowsNonContiguousLayout(bool allowed) {
    if (m_nonContiguous == allowed)
        return;
    m_nonContiguous = allowed;
    if (!allowed)
        layOutEverything();
}

void LayoutManager::setLineFragmentPadding(qreal padding) {
    if (m_padding == padding)
        return;
    m_padding = padding;
    refreshLayoutSoftly();
}

void LayoutManager::setTextContainerInset(const QSizeF &inset) {
    if (m_inset == inset)
        return;
    const bool wider = m_inset.width() != inset.width();
    m_inset = inset;
    if (wider)
        refreshLayoutSoftly();
    else
        notifyNow(0);
}

void LayoutManager::setTextOriginLift(qreal lift) {
    if (m_originLift == lift)
        return;
    m_originLift = lift;
    notifyNow(0);
}

qreal LayoutManager::textTop() const {
    return m_inset.height() - m_originLift;
}

qreal LayoutManager::textContainerWidth() const {
    const qreal width = document()->textWidth();
    return width > 0 ? std::max<qreal>(0, width - 2 * m_inset.width()) : unlimitedWidth;
}

qreal LayoutManager::availableWidth() const {
    return std::max<qreal>(1, textContainerWidth() - 2 * m_padding);
}

QPointF LayoutManager::textOrigin() const {
    return QPointF(m_inset.width() + m_padding, textTop());
}

qreal LayoutManager::blockTop(int blockNumber) const {
    return textTop() + m_heights.top(std::size_t(blockNumber));
}

bool LayoutManager::isLayoutCurrent() const {
    return m_laidOutWidth == availableWidth() && !m_blocks.empty();
}

void LayoutManager::refreshLayoutSoftly() {
    m_noteFont = UserDefaultsManagement::noteFont();
    m_fontMeasures.clear();
    m_lookMeasures.clear();
    m_laidOutWidth = -1;
    documentChanged(0, 0, document()->characterCount());
}

void LayoutManager::invalidateLayout(TextRange range) {
    const QTextBlock first = document()->findBlock(int(range.location));
    const QTextBlock last = document()->findBlock(int(range.upperBound()));
    if (!first.isValid() || !isLayoutCurrent())
        return;
    const int from = first.blockNumber();
    const int through = last.isValid() ? last.blockNumber() : document()->blockCount() - 1;
    const qreal top = blockTop(from);
    refreshBlocks(from, through, !m_nonContiguous || m_blocks[std::size_t(from)].exact);
    notifyNow(top);
}

void LayoutManager::setSelectedRange(TextRange selection) {
    const TextRange before = std::exchange(m_selection, selection);
    if (before == selection || !isLayoutCurrent())
        return;
    redrawAccountValues(before);
    redrawAccountValues(selection);
    // Only an empty line under the caret changes: the one it left and the one it is on now.
    for (const TextRange &caret : {before, selection}) {
        if (caret.isEmpty() && caret.location < document()->characterCount() - 1 &&
            document()->characterAt(int(caret.location)) == QChar::ParagraphSeparator)
            invalidateLayout(TextRange(caret.location, 0));
    }
}

// --- Keeping the blocks in step with the document ---

void LayoutManager::replaceBlocks(int first, int removed, int added) {
    if (added > removed)
        reserveBlocks(m_blocks.size() + std::size_t(added - removed));
    // One shift of the later blocks at most: a keystroke shifts none.
    const auto at = m_blocks.begin() + first;
    const auto measures = m_estimates.begin() + first;
    if (added > removed) {
        m_blocks.insert(at + removed, std::size_t(added - removed), BlockState{});
        m_estimates.insert(measures + removed, std::size_t(added - removed), EstimateMeasures{});
    } else if (removed > added) {
        m_blocks.erase(at + added, at + removed);
        m_estimates.erase(measures + added, measures + removed);
    }
    std::fill_n(m_blocks.begin() + first, std::min(added, removed), BlockState{});
    std::fill_n(m_estimates.begin() + first, std::min(added, removed), EstimateMeasures{});
    m_heights.replace(std::size_t(first), std::size_t(removed), std::vector<qreal>(std::size_t(added), 0));
}

// A text that fills the document part by part grows the lists at every part: doubling them
// would now and then move a million blocks in one turn, so the first growth makes room for as
// many blocks as the whole text is likely to have, by the share of it filled so far.
void LayoutManager::reserveBlocks(std::size_t count) {
    // Both lists: a new width puts back a copy of the measures, with no room to spare.
    if (count <= m_blocks.capacity() && count <= m_estimates.capacity())
        return;
    std::size_t wanted = std::max(count, 2 * m_blocks.size());
    const qsizetype filled = document()->characterCount();
    if (m_storage && m_storage->isFilling() && filled > 0) {
        const double perUnit = double(count) / double(filled);
        wanted = std::max(wanted, std::size_t(perUnit * double(m_storage->length()) * 1.25));
    }
    m_blocks.reserve(wanted);
    m_estimates.reserve(wanted);
}

void LayoutManager::refreshBlocks(int first, int last, bool layOut, bool reuseMeasures) {
    QTextBlock block = document()->findBlockByNumber(first);
    for (int n = first; n <= last && block.isValid(); ++n, block = block.next()) {
        if (layOut) {
            layoutBlock(block);
        } else {
            m_blocks[std::size_t(n)] = BlockState{};
            setBlockHeight(n, estimateBlock(block, n, reuseMeasures));
        }
    }
}

void LayoutManager::layOutEverything() {
    if (!isLayoutCurrent())
        return;
    int n = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++n) {
        if (!m_blocks[std::size_t(n)].exact)
            layoutBlock(block);
    }
    notifyNow(0);
}

void LayoutManager::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument *doc = document();
    const int count = doc->blockCount();
    const QTextBlock firstBlock = doc->findBlock(from);
    QTextBlock lastBlock = doc->findBlock(from + charsAdded);
    if (!lastBlock.isValid())
        lastBlock = doc->lastBlock();
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : 0;
    int last = std::max(first, lastBlock.blockNumber());
    // A change that ends where a block starts left that block alone, unless it split it off.
    if (last > first && lastBlock.position() == from + charsAdded && count == int(m_blocks.size()))
        --last;
    // The blocks before the change and those after it are the same; what lay between is new.
    const int oldLast = last - (count - int(m_blocks.size()));

    // A new text width (or the same one again) is told as a change of everything that added
    // the whole text: the blocks' texts and formats are as they were, and with the same default
    // font so are the measures taken from them.
    const bool relayoutOnly = m_laidOutWidth > 0 && from == 0 && charsRemoved == 0 &&
                              charsAdded == doc->characterCount() && count == int(m_blocks.size()) &&
                              doc->defaultFont() == m_measuredDefaultFont;
    m_measuredDefaultFont = doc->defaultFont();
    std::vector<EstimateMeasures> kept;
    if (relayoutOnly)
        kept = m_estimates;

    if (!isLayoutCurrent() || oldLast < first - 1 || oldLast >= int(m_blocks.size())) {
        replaceBlocks(0, int(m_blocks.size()), count);
        if (relayoutOnly)
            m_estimates.swap(kept);
        m_laidOutWidth = availableWidth();
        refreshBlocks(0, count - 1, !m_nonContiguous, relayoutOnly);
        notifyNow(0);
        return;
    }
    const qreal top = blockTop(first);
    const qreal totalBefore = m_heights.total();
    replaceBlocks(first, oldLast - first + 1, last - first + 1);
    if (relayoutOnly)
        m_estimates.swap(kept);
    // Whether an empty line collapses depends on the line before it.
    const QTextBlock next = doc->findBlockByNumber(last).next();
    const int through = next.isValid() && next.length() == 1 ? last + 1 : last;
    refreshBlocks(first, through, !m_nonContiguous || through - first < eagerBlocks, relayoutOnly);
    if (m_heights.total() == totalBefore) {
        const qreal bottom = blockTop(through) + m_heights.height(std::size_t(through));
        Q_EMIT update(QRectF(0, top, everything, bottom - top));
        return;
    }
    notifyNow(top);
}

void LayoutManager::setBlockHeight(int blockNumber, qreal height) const {
    m_heights.setHeight(std::size_t(blockNumber), height);
}

void LayoutManager::notifyNow(qreal fromY) {
    Q_EMIT update(QRectF(0, fromY, everything, everything));
    const QSizeF size = documentSize();
    if (size != m_lastSize) {
        m_lastSize = size;
        Q_EMIT documentSizeChanged(size);
    }
}

void LayoutManager::heightsChanged(qreal fromY) const {
    // The view must not change its scroll range while it paints.
    if (m_drawing)
        notifyLater(fromY);
    else
        const_cast<LayoutManager *>(this)->notifyNow(fromY);
}

void LayoutManager::notifyLater(qreal fromY) const {
    m_notifyFrom = m_notifyScheduled ? std::min(m_notifyFrom, fromY) : fromY;
    if (std::exchange(m_notifyScheduled, true))
        return;
    auto *self = const_cast<LayoutManager *>(this);
    QTimer::singleShot(0, self, [self] {
        self->m_notifyScheduled = false;
        self->notifyNow(self->m_notifyFrom);
    });
}

const LayoutManager::BlockState &LayoutManager::ensureBlock(const QTextBlock &block) const {
    const int n = block.blockNumber();
    const BlockState &state = m_blocks[std::size_t(n)];
    // The document drops a block's lines when its text changes, before it tells the layout.
    if (!state.exact || block.layout()->lineCount() == 0) {
        const qreal before = m_heights.height(std::size_t(n));
        layoutBlock(block);
        if (m_heights.height(std::size_t(n)) != before)
            heightsChanged(blockTop(n));
    }
    return state;
}

void LayoutManager::layoutBlock(const QTextBlock &block) const {
    ++m_layoutCount;
    const int n = block.blockNumber();
    QTextLayout *layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        option.setAlignment(format.alignment());
    if (const QList<QTextOption::Tab> tabs = format.tabPositions(); !tabs.isEmpty())
        option.setTabs(tabs);
    layout->setTextOption(option);
    // Keeps the shaped glyphs after drawing: a repaint does not shape the lines again.
    layout->setCacheEnabled(true);

    const QList<QTextLayout::FormatRange> formats = layout->formats();
    const bool extra = isExtraLine(block);
    const qreal width = availableWidth();
    const qreal left = format.leftMargin();
    const qreal right = format.rightMargin();
    BlockState state;
    state.exact = true;
    qreal y = format.topMargin();
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const qreal x = left + (line.lineNumber() == 0 ? format.textIndent() : 0);
        line.setLineWidth(std::max<qreal>(1, width - x - right));
        const FragmentHeight fragment = extra ? extraLineFragment() : fragmentHeight(block, format, line, formats);
        // The text engine puts the baseline an ascent below the line's top; ours is elsewhere.
        line.setPosition(QPointF(x, y + fragment.baselineOffset - line.ascent()));
        if (fragment.height < line.ascent() + line.descent())
            state.clipped = true;
        state.lines.push_back(LineFragment{y, fragment.height});
        y += fragment.height;
    }
    layout->endLayout();
    m_blocks[std::size_t(n)] = std::move(state);
    setBlockHeight(n, y + format.bottomMargin());
}

qreal LayoutManager::estimateBlock(const QTextBlock &block, int blockNumber, bool reuseMeasures) const {
    EstimateMeasures &taken = m_estimates[std::size_t(blockNumber)];
    if (!reuseMeasures || taken.length != block.length())
        taken = estimateMeasures(block);
    if (taken.fixedHeight)
        return *taken.fixedHeight;
    // Whether an empty line collapses follows the caret: asked each time.
    if (taken.empty)
        return (isCollapsedEmptyBlock(block) ? 3 : taken.lineHeight) + taken.margins;
    const qreal width = std::max<qreal>(1, availableWidth() - taken.horizontalMargins);
    const qreal lines = std::max<qreal>(1, std::ceil(taken.textWidth / width));
    return lines * taken.lineHeight + taken.margins;
}

LayoutManager::EstimateMeasures LayoutManager::estimateMeasures(const QTextBlock &block) const {
    const QTextBlockFormat format = block.blockFormat();
    EstimateMeasures taken;
    taken.length = block.length();
    taken.margins = format.topMargin() + format.bottomMargin();
    if (isExtraLine(block)) {
        taken.fixedHeight = extraLineFragment().height + taken.margins;
        return taken;
    }
    const int length = block.length() - 1;
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    const FontMeasures font = this->font(0, length, formats);
    const auto [has, attachmentHeight] = hasAttachment(block, 0, length);
    LineMeasures line{font.lineHeight, font.ascent, font.ascent, has, attachmentHeight, paragraphLineSpacing(format)};
    taken.lineHeight = lineFragmentHeight(line, m_lineHeightMultiple).height;
    taken.empty = length == 0;
    // A collapsed fence is a line of its own.
    if (!taken.empty && isCollapsedFence(0, formats))
        taken.fixedHeight = 1 + taken.margins;
    taken.textWidth = length * font.averageCharWidth;
    taken.horizontalMargins = format.leftMargin() + format.rightMargin();
    return taken;
}

// --- Geometry ---

int LayoutManager::lineAt(const BlockState &state, qreal localY) const {
    int line = 0;
    for (int i = 0; i < int(state.lines.size()); ++i) {
        if (state.lines[std::size_t(i)].top <= localY)
            line = i;
    }
    return line;
}

QSizeF LayoutManager::documentSize() const {
    return QSizeF(std::max<qreal>(0, document()->textWidth()), 2 * m_inset.height() + m_heights.total());
}

QRectF LayoutManager::frameBoundingRect(QTextFrame *frame) const {
    if (frame != document()->rootFrame())
        return {};
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF LayoutManager::blockBoundingRect(const QTextBlock &block) const {
    if (!block.isValid() || block.document() != document())
        return {};
    const int n = block.blockNumber();
    // Asked in the middle of an edit that added or removed blocks: nothing is known yet.
    if (n >= int(m_blocks.size()) || int(m_blocks.size()) != document()->blockCount())
        return {};
    if (!m_blocks[std::size_t(n)].exact) {
        const int from = int(m_heights.blockAt(blockTop(n) - textTop() - lookBehind));
        QTextBlock above = document()->findBlockByNumber(from);
        for (int i = from; i < n && above.isValid(); ++i, above = above.next())
            ensureBlock(above);
        ensureBlock(block);
    }
    return QRectF(textOrigin().x(), blockTop(n), availableWidth(), m_heights.height(std::size_t(n)));
}

int LayoutManager::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const {
    QTextDocument *doc = document();
    if (m_blocks.empty() || int(m_blocks.size()) != doc->blockCount())
        return -1;
    const qreal y = point.y() - textTop();
    int n = int(m_heights.blockAt(y));
    QTextBlock block = doc->findBlockByNumber(n);
    ensureBlock(block);
    // Laying the block out may have made it shorter than the point is deep.
    while (n + 1 < int(m_blocks.size()) && y >= m_heights.top(std::size_t(n + 1))) {
        block = block.next();
        ++n;
        ensureBlock(block);
    }
    const BlockState &state = m_blocks[std::size_t(n)];
    const qreal localY = y - m_heights.top(std::size_t(n));
    const int lineNumber = lineAt(state, localY);
    const QTextLine line = block.layout()->lineAt(lineNumber);
    if (!line.isValid())
        return block.position();
    const qreal x = point.x() - textOrigin().x();
    if (accuracy == Qt::ExactHit) {
        const LineFragment &fragment = state.lines[std::size_t(lineNumber)];
        if (localY < fragment.top || localY >= fragment.top + fragment.height || x < line.x() ||
            x > line.x() + line.naturalTextWidth())
            return -1;
    }
    return block.position() + line.xToCursor(x);
}

QRectF LayoutManager::lineFragmentRect(qsizetype characterIndex) const {
    const QTextBlock block = document()->findBlock(int(characterIndex));
    if (!block.isValid() || blockBoundingRect(block).isNull())
        return {};
    const BlockState &state = ensureBlock(block);
    const int n = block.blockNumber();
    const QTextLine line = block.layout()->lineForTextPosition(int(characterIndex - block.position()));
    const LineFragment &fragment = state.lines[std::size_t(line.isValid() ? line.lineNumber() : 0)];
    return QRectF(m_inset.width(), blockTop(n) + fragment.top, textContainerWidth(), fragment.height);
}

QRectF LayoutManager::boundingRect(TextRange range) const {
    QRectF united;
    for (const QRectF &line : lineRects(range))
        united = united.united(line);
    return united;
}

QList<QRectF> LayoutManager::lineRects(TextRange range) const {
    QList<QRectF> rects;
    const qsizetype end = range.upperBound();
    for (QTextBlock block = document()->findBlock(int(range.location)); block.isValid() && block.position() < end;
         block = block.next()) {
        if (blockBoundingRect(block).isNull())
            break;
        const BlockState &state = ensureBlock(block);
        const qreal top = blockTop(block.blockNumber());
        const QTextLayout *layout = block.layout();
        const int from = int(std::max<qsizetype>(range.location - block.position(), 0));
        const int to = int(std::min<qsizetype>(end - block.position(), block.length() - 1));
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            if (to < lineStart || from > lineEnd || (from == to && from != lineStart && i > 0 && from == lineStart))
                continue;
            const qreal x1 = line.cursorToX(std::max(from, lineStart));
            const qreal x2 = line.cursorToX(std::min(to, lineEnd));
            const LineFragment &fragment = state.lines[std::size_t(i)];
            rects.append(QRectF(textOrigin().x() + x1, top + fragment.top, std::max<qreal>(x2 - x1, 0.001),
                                fragment.height));
        }
    }
    return rects;
}

TextRange LayoutManager::characterRange(const QRectF &rect) const {
    if (m_blocks.empty() || int(m_blocks.size()) != document()->blockCount())
        return {};
    int n = int(m_heights.blockAt(rect.top() - textTop()));
    QTextBlock block = document()->findBlockByNumber(n);
    const int start = block.position();
    int end = start;
    for (; block.isValid(); block = block.next(), ++n) {
        if (blockTop(n) > rect.bottom())
            break;
        ensureBlock(block);
        end = block.position() + block.length();
    }
    return TextRange(start, std::min(end, document()->characterCount() - 1) - start);
}
