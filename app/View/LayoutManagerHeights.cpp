// The line rules: how high each line fragment is and where its baseline lies.
#include "app/View/LayoutManager.h"

#include "core/Business/Note.h"
#include "core/TextAttachment.h"
#include "core/TextObjectFormat.h"
#include "core/TextStorageHighlighter.h"
#include "core/TextStorageProcessor.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Heights are rounded up to whole points; a product like 15 × 1.4 must not round up past 21.
qreal roundedUp(qreal height) {
    // A real fraction still counts: 22.4 becomes 23, while an excess of up to a billionth over a
    // whole number is dropped.
    return std::ceil(height - 1e-9);
}

bool hasFont(const QTextFormat &format) {
    return format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize) ||
           format.hasProperty(QTextFormat::FontPixelSize);
}

} // namespace

LayoutManager::FragmentHeight LayoutManager::lineFragmentHeight(const LineMeasures &line, double lineHeightMultiple) {
    const qreal lineHeight = line.defaultLineHeight * lineHeightMultiple;
    qreal height = lineHeight;
    // The extra room is shared above and below the text, so the baseline moves down by half.
    qreal spacing = (lineHeight - line.defaultLineHeight) * 0.5;
    if (line.hasAttachment && line.attachmentHeight > 0 && line.attachmentHeight > lineHeight) {
        height = line.attachmentHeight;
        spacing = 0;
    }
    // The floor keeps a multiple below 1 from making the line lower than its font, and lets a
    // paragraph distance win over the multiple: 16 plus 10 gives 26 instead of 24.
    const qreal minimum = line.defaultLineHeight + line.paragraphLineSpacing.value_or(0);
    // With an attachment the baseline comes from the laid-out line, whose ascent already includes
    // the room given to the object; otherwise the font's ascent decides.
    const qreal baseline = (line.hasAttachment ? line.proposedBaselineOffset : line.defaultBaselineOffset) + spacing;
    return FragmentHeight{roundedUp(std::max(height, minimum)), baseline};
}

// Collapsed lines are settled first, with fixed heights, so no font or attachment is measured for
// them. The format ranges count from the block's start, as the line's own start does.
LayoutManager::FragmentHeight LayoutManager::fragmentHeight(const QTextBlock &block, const QTextBlockFormat &blockFormat,
                                                            const QTextLine &line,
                                                            const QList<QTextLayout::FormatRange> &formats) const {
    const int start = line.textStart();
    if (isCollapsedFence(start, formats))
        return FragmentHeight{1, 1};
    // This check reads characters of the whole document, so the block's position is added to the
    // offset.
    if (isCollapsedBlankLine(block.position() + start))
        return FragmentHeight{3, 2};
    const FontMeasures font = this->font(start, line.textLength(), formats);
    const auto [has, attachmentHeight] = hasAttachment(block, start, line.textLength());
    const LineMeasures measures{font.lineHeight, font.ascent, line.ascent(), has, attachmentHeight,
                                paragraphLineSpacing(blockFormat)};
    return lineFragmentHeight(measures, m_lineHeightMultiple);
}

// A block's length includes its separator, so 1 means empty; without a valid next block it is also
// the last one.
bool LayoutManager::isExtraLine(const QTextBlock &block) const {
    return block.length() == 1 && !block.next().isValid();
}

// Measured with the note font, as an empty last line has no text to take a font from. The baseline
// moves down by half the extra room, as in lineFragmentHeight.
LayoutManager::FragmentHeight LayoutManager::extraLineFragment() const {
    const FontMeasures font = measures(m_noteFont);
    const qreal spacing = (font.lineHeight * m_lineHeightMultiple - font.lineHeight) * 0.5;
    return FragmentHeight{roundedUp(lineHeight(m_noteFont)), font.ascent + spacing};
}

bool LayoutManager::isCollapsedFence(int positionInBlock, const QList<QTextLayout::FormatRange> &formats) {
    for (const QTextLayout::FormatRange &range : formats) {
        if (range.start <= positionInBlock && positionInBlock < range.start + range.length &&
            range.format.boolProperty(TextStorageHighlighter::collapsedCodeFenceProperty))
            return true;
    }
    return false;
}

qreal LayoutManager::lineHeight(const QFont &font) const {
    return measures(font).lineHeight * m_lineHeightMultiple;
}

// The tallest font among the ranges that overlap the line decides. The document's default font is
// only the fallback for when no range qualifies; it does not compete with the ranges.
LayoutManager::FontMeasures LayoutManager::font(int start, int length, const QList<QTextLayout::FormatRange> &formats) const {
    std::optional<FontMeasures> tallest;
    for (const QTextLayout::FormatRange &range : formats) {
        if (range.start >= start + length || range.start + range.length <= start || range.length <= 0)
            continue;
        // Hidden syntax takes no room, so it does not make the line higher either.
        if (range.format.boolProperty(TextStorageHighlighter::hiddenSyntaxProperty) || !hasFont(range.format))
            continue;
        const FontMeasures font = measures(range.format);
        // Of two equally tall fonts the earlier one stays, and with it its ascent.
        if (!tallest || font.lineHeight > tallest->lineHeight)
            tallest = font;
    }
    return tallest ? *tallest : measures(document()->defaultFont());
}

std::pair<bool, qreal> LayoutManager::hasAttachment(const QTextBlock &block, int start, int length) const {
    bool has = false;
    qreal height = 0;
    // Fragment positions cost a walk of the document's tree each: counted along instead.
    int at = 0;
    for (auto it = block.begin(); !it.atEnd() && at < start + length; ++it) {
        const QTextFragment fragment = it.fragment();
        // From here on, at is the fragment's end within the block. For fragments of 5, 1 and 10
        // characters and a line starting at 5, the first ends at 5 and is skipped, and the second
        // ends at 6 and belongs to the line.
        at += fragment.length();
        if (at <= start || !isObjectFormat(fragment))
            continue;
        // Set before the attachment itself is looked at: an object without one still counts, with
        // height 0, so the line keeps its height but takes the laid-out baseline.
        has = true;
        const auto attachment = fragment.charFormat().property(TextObjectFormat::attachmentProperty).value<TextAttachmentRef>();
        if (attachment)
            height = std::max(height, attachment->bounds.height());
    }
    return {has, height};
}

bool LayoutManager::isObjectFormat(const QTextFragment &fragment) const {
    // A document's format numbers stay what they are; attachments bring new ones.
    const std::size_t index = std::size_t(fragment.charFormatIndex());
    // New entries start at -1, not asked yet; 0 and 1 are the remembered answers.
    if (index >= m_objectFormats.size())
        m_objectFormats.resize(index + 1, -1);
    if (m_objectFormats[index] < 0)
        m_objectFormats[index] = fragment.charFormat().objectType() == TextObjectFormat::objectType ? 1 : 0;
    return m_objectFormats[index] == 1;
}

LayoutManager::FontMeasures LayoutManager::measures(const QFont &font) const {
    auto found = m_fontMeasures.constFind(font);
    if (found != m_fontMeasures.constEnd())
        return *found;
    const QFontMetricsF metrics(font);
    const FontMeasures measured{metrics.lineSpacing(), metrics.ascent(), metrics.averageCharWidth()};
    m_fontMeasures.insert(font, measured);
    return measured;
}

// A look number spares building and resolving a font for each range. All formats sharing a number
// must therefore share a font, and the stored measures hold only while the default font stays the
// same. 0 is what a format without the property gives, so it is never used as a key.
LayoutManager::FontMeasures LayoutManager::measures(const QTextFormat &format) const {
    const int look = format.intProperty(TextStorageHighlighter::lookNumberProperty);
    if (look == 0)
        return measures(format.toCharFormat().font().resolve(document()->defaultFont()));
    auto found = m_lookMeasures.constFind(look);
    if (found != m_lookMeasures.constEnd())
        return *found;
    const FontMeasures measured = measures(format.toCharFormat().font().resolve(document()->defaultFont()));
    m_lookMeasures.insert(look, measured);
    return measured;
}

std::optional<qreal> LayoutManager::paragraphLineSpacing(const QTextBlockFormat &format) {
    if (format.lineHeightType() != QTextBlockFormat::LineDistanceHeight)
        return std::nullopt;
    return format.lineHeight();
}

bool LayoutManager::isInCodeBlock(qsizetype characterIndex) const {
    if (!m_processor || characterIndex < 0 || characterIndex >= document()->characterCount() - 1)
        return false;
    const std::shared_ptr<Note> note = m_processor->note();
    if (!note)
        return false;
    const std::optional<QList<TextRange>> blocks = note->codeBlockRangesCache();
    if (!blocks)
        return false;
    // In text order, and apart: only the last block starting at or before the index can hold it.
    const auto after = std::upper_bound(blocks->cbegin(), blocks->cend(), characterIndex,
                                        [](qsizetype index, const TextRange &range) { return index < range.location; });
    // With blocks at 10 to 20 and 40 to 50, index 45 finds the second, index 30 finds the first
    // but lies past its end, and index 5 has no block before it.
    return after != blocks->cbegin() && std::prev(after)->contains(characterIndex);
}

// Three line ends in a row mean that this line and the one before it are empty. In "a", two empty
// lines and "b", the first empty line keeps its height and the second, at position 3, collapses.
bool LayoutManager::isCollapsedBlankLine(qsizetype characterIndex) const {
    const QTextDocument *doc = document();
    if (characterIndex <= 1 || characterIndex >= doc->characterCount() - 1)
        return false;
    for (qsizetype i = characterIndex - 2; i <= characterIndex; ++i) {
        if (doc->characterAt(int(i)) != QChar::ParagraphSeparator)
            return false;
    }
    // The line holding the bare caret opens to full height.
    if (m_selection.isEmpty() && m_selection.location == characterIndex)
        return false;
    return !isInCodeBlock(characterIndex);
}

// Expects an empty block, which it does not check, and must give the same answer as
// isCollapsedBlankLine for that block's position; a rule changed in one has to change in the
// other.
bool LayoutManager::isCollapsedEmptyBlock(const QTextBlock &block) const {
    // The unit before an empty block is the line end of the block before it, and the unit before
    // that one is a line end when that block is empty too: two block steps instead of three
    // look-ups of characters, for every empty line a long note is estimated with.
    const int position = block.position();
    if (position <= 1 || position >= document()->characterCount() - 1)
        return false;
    if (block.previous().length() != 1)
        return false;
    if (m_selection.isEmpty() && m_selection.location == position)
        return false;
    return !isInCodeBlock(position);
}
