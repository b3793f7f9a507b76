// A long note is shown before all of it is styled: what is in sight is styled before the first
// paint, the rest in parts between events, each part as an edit of those paragraphs would
// restyle them. Styling only changes attributes: nothing here is saved or recorded for undo.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// One turn styles parts until this much time went, so typing and scrolling stay smooth.
constexpr qint64 turnMilliseconds = 8;
constexpr qsizetype partLength = 16 * 1024;
// Styled around what is in sight before the first paint: a scroll or a taller styled line
// shows no unstyled text before the next turn.
constexpr qsizetype sightMargin = 8 * 1024;
// Searched for code blocks in one turn: a millisecond or so.
constexpr qsizetype codeBlockScanLength = 512 * 1024;

// Constructs may span the lines of a paragraph (a setext header and its underline), and some
// take in the empty lines after them (a quote), so parts begin after all the empty lines in a
// row, or at the text's start. Each bound stays on its side of `at`: a unit outside every part
// would never be styled.
qsizetype partStartAtOrBefore(const QString &text, qsizetype at) {
    qsizetype i = std::clamp<qsizetype>(at, 0, text.size());
    // Among empty lines, the part begins before all of them.
    while (i > 0 && i < text.size() && text.at(i) == u'\n')
        --i;
    if (i >= 2 && text.at(i - 1) == u'\n' && text.at(i - 2) == u'\n')
        return i;
    // The last pair of line ends before here is the last of its row.
    const qsizetype found = i >= 2 ? text.lastIndexOf(QStringLiteral("\n\n"), i - 2) : -1;
    return found < 0 ? 0 : found + 2;
}

qsizetype partEndAtOrAfter(const QString &text, qsizetype at) {
    if (at >= text.size())
        return text.size();
    const qsizetype found = text.indexOf(QStringLiteral("\n\n"), std::max<qsizetype>(at - 2, 0));
    if (found < 0)
        return text.size();
    qsizetype end = found + 2;
    while (end < text.size() && text.at(end) == u'\n')
        ++end;
    return end;
}

// The code blocks are apart and in text order: those that can meet a range from `start` on
// begin at the first that ends after it. A long note's parts look at their own blocks only.
QList<TextRange>::const_iterator firstBlockEndingAfter(const QList<TextRange> &blocks, qsizetype start) {
    return std::partition_point(blocks.cbegin(), blocks.cend(),
                                [start](const TextRange &block) { return block.upperBound() <= start; });
}

// The range grown to whole parts and to every code block it meets.
TextRange wholeParts(const QString &text, const QList<TextRange> &blocks, TextRange range) {
    qsizetype start = partStartAtOrBefore(text, range.location);
    qsizetype end = partEndAtOrAfter(text, range.upperBound());
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = firstBlockEndingAfter(blocks, start); it != blocks.cend() && it->location < end; ++it) {
            const TextRange &block = *it;
            if (block.location < start) {
                start = partStartAtOrBefore(text, block.location);
                grown = true;
            }
            if (block.upperBound() > end) {
                end = partEndAtOrAfter(text, block.upperBound());
                grown = true;
            }
        }
    }
    return TextRange(start, end - start);
}

} // namespace

// Tells the processor to put the load in unstyled; true when this load may be styled in parts.
// Search marks are laid over finished styling, so a load that marks them is styled whole.
bool EditTextView::beginLoadInParts(const Note &shown, const AttributedString &content, bool marksSearch) {
    stopStylingInParts();
    const bool inParts = textStorageProcessor && shown.isMarkdown() && !marksSearch && content.length() >= stylesInPartsFrom;
    if (inParts)
        textStorageProcessor->setDefersLoadStyling(true);
    m_loadingUnstyled = inParts;
    // Each part is drawn as it is styled, so the load draws nothing; a styled copy is not
    // styled again and is drawn as it comes.
    m_loadUndrawn = inParts && !TextStorageProcessor::isStyledCopy(shown, content.length());
    return inParts;
}

// After the load and the scroll position it brings back: the note's styled copy needs nothing.
void EditTextView::endLoadInParts(bool began) {
    m_loadingUnstyled = false;
    const bool undrawn = m_loadUndrawn;
    if (!began || !textStorageProcessor) {
        m_loadUndrawn = false;
        return;
    }
    const bool deferred = textStorageProcessor->deferredLoad();
    textStorageProcessor->setDefersLoadStyling(false);
    if (!deferred || !m_textStorage || m_textStorage->isEmpty()) {
        m_loadUndrawn = false;
        // Not styled in parts after all: drawn whole now.
        if (undrawn && m_textStorage && !m_textStorage->isEmpty())
            m_textStorage->drawWhenProcessed(TextRange(0, m_textStorage->length()));
        // Styled already: its syntax is decided on now, as after any load.
        refreshConcealedSyntax();
        return;
    }
    m_unstyled = {TextRange(0, m_textStorage->length())};
    if (!m_partsTimer) {
        m_partsTimer = new QTimer(this);
        m_partsTimer->setSingleShot(true);
        m_partsTimer->setInterval(0);
        connect(m_partsTimer, &QTimer::timeout, this, &EditTextView::styleNextParts);
    }
    // Each part's syntax is decided on as it is styled, not all of the text's at once now.
    NotesTextProcessor::concealmentOfUnstyledText(*m_textStorage, isFirstResponder());
    styleUnstyledIn(rangeNearSight());
    // The lines above the place brought back were measured unstyled: it is brought back again
    // with them styled.
    restoreScrollPositionIfFilled();
    refreshConcealedSyntax();
    if (!m_unstyled.isEmpty())
        m_partsTimer->start();
}

void EditTextView::stopStylingInParts() {
    m_unstyled.clear();
    m_loadUndrawn = false;
    m_unstyledEdit.reset();
    if (m_partsTimer)
        m_partsTimer->stop();
}

TextRange EditTextView::rangeInSight() const {
    const QRect sight = viewport()->rect();
    const int top = cursorForPosition(sight.topLeft()).position();
    const int bottom = cursorForPosition(sight.bottomRight()).position();
    return TextRange(std::min(top, bottom), std::abs(bottom - top));
}

TextRange EditTextView::rangeNearSight() const {
    const TextRange sight = rangeInSight();
    const qsizetype length = m_textStorage ? m_textStorage->length() : 0;
    const qsizetype start = std::clamp<qsizetype>(sight.location - sightMargin, 0, length);
    return TextRange(start, std::clamp<qsizetype>(sight.upperBound() + sightMargin, start, length) - start);
}

void EditTextView::styleNextParts() {
    unstyledDidChange();
    if (m_unstyled.isEmpty() || !m_textStorage || !note)
        return stopStylingInParts();
    QElapsedTimer clock;
    clock.start();
    // The note's code blocks are all found long before it is all styled: an edit compares its
    // blocks with them.
    if (textStorageProcessor)
        textStorageProcessor->findMoreCodeBlocks(*m_textStorage, codeBlockScanLength);
    // What was scrolled into sight goes first.
    styleUnstyledIn(rangeInSight());
    while (!m_unstyled.isEmpty() && clock.elapsed() < turnMilliseconds) {
        const TextRange next = m_unstyled.first();
        styleUnstyledIn(TextRange(next.location, std::min(next.length, partLength)));
    }
    refreshConcealedSyntax();
    if (!m_unstyled.isEmpty())
        m_partsTimer->start();
}

// Styles the unstyled text the range meets, as the whole-text styling would have.
void EditTextView::styleUnstyledIn(TextRange wanted) {
    AttributedString &styled = m_textStorage->mutableAttributedString();
    const QString &text = styled.string();
    QList<TextRange> blocks;
    QList<TextRange> parts;
    // The parts reach as far as the code blocks they meet: those are found first, while the
    // rest of the note's blocks are still being found.
    for (qsizetype reach = wanted.upperBound();;) {
        if (textStorageProcessor)
            textStorageProcessor->findCodeBlocksBefore(*m_textStorage, reach);
        blocks = codeBlockRanges();
        parts.clear();
        for (const TextRange &range : std::as_const(m_unstyled)) {
            if (const std::optional<TextRange> met = range.intersection(wanted); met && !met->isEmpty())
                parts.append(wholeParts(text, blocks, *met));
            else if (wanted.isEmpty() && range.contains(wanted.location))
                parts.append(wholeParts(text, blocks, wanted));
        }
        for (const TextRange &part : std::as_const(parts))
            reach = std::max(reach, part.upperBound());
        if (!textStorageProcessor || textStorageProcessor->codeBlocksKnownBefore(*m_textStorage) >= reach)
            break;
    }
    if (parts.isEmpty())
        return;
    m_textStorage->beginEditing();
    for (const TextRange &part : std::as_const(parts)) {
        NotesTextProcessor::highlightMarkdown(styled, part, blocks);
        for (auto it = firstBlockEndingAfter(blocks, part.location); it != blocks.cend() && it->location < part.upperBound(); ++it) {
            if (it->intersects(part))
                NotesTextProcessor::highlightCodeBlock(styled, *it);
        }
        m_textStorage->updateParagraphStyle(part);
        // The load left it undrawn, and the styling may leave some of it as it came.
        if (m_loadUndrawn)
            m_textStorage->drawWhenProcessed(part);
        m_unstyled = rangesWithout(m_unstyled, part);
    }
    m_textStorage->endEditing();
}

// Typing before the rest is styled: the pipeline styles the edited paragraphs; the unstyled
// ranges move with the text and take in whatever the edit touched.
void EditTextView::unstyledWillChange(TextRange range) {
    if (m_unstyled.isEmpty() || !m_textStorage)
        return;
    if (!m_unstyledEdit) {
        m_unstyledEdit = UnstyledEdit{range.location, range.upperBound(), m_textStorage->length()};
        return;
    }
    // A second edit before the first was followed: both as one, over the text before them.
    const qsizetype moved = m_textStorage->length() - m_unstyledEdit->oldLength;
    m_unstyledEdit->start = std::min(m_unstyledEdit->start, range.location);
    m_unstyledEdit->oldEnd = std::max(m_unstyledEdit->oldEnd, range.upperBound() - std::min<qsizetype>(moved, 0));
}

void EditTextView::unstyledDidChange() {
    const std::optional<UnstyledEdit> edit = std::exchange(m_unstyledEdit, std::nullopt);
    if (!edit || !m_textStorage)
        return;
    const qsizetype length = m_textStorage->length();
    const qsizetype delta = length - edit->oldLength;
    QList<TextRange> moved;
    for (const TextRange &range : std::as_const(m_unstyled)) {
        qsizetype start = range.location;
        qsizetype end = range.upperBound();
        if (start >= edit->oldEnd) {
            start += delta;
            end += delta;
        } else if (end > edit->start) {
            start = std::min(start, edit->start);
            end = std::max(end, edit->oldEnd) + delta;
        }
        start = std::clamp<qsizetype>(start, 0, length);
        end = std::clamp<qsizetype>(end, start, length);
        if (end == start)
            continue;
        if (!moved.isEmpty() && moved.last().upperBound() >= start) {
            moved.last().length = std::max(moved.last().upperBound(), end) - moved.last().location;
            continue;
        }
        moved.append(TextRange(start, end - start));
    }
    m_unstyled = moved;
}
