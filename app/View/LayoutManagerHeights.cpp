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

#include <cmath>

namespace {

// Heights are rounded up to whole points; a product like 15 × 1.4 must not round up past 21.
qreal roundedUp(qreal height) {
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
    const qreal minimum = line.defaultLineHeight + line.paragraphLineSpacing.value_or(0);
    const qreal baseline = (line.hasAttachment ? line.proposedBaselineOffset : line.defaultBaselineOffset) + spacing;
    return FragmentHeight{roundedUp(std::max(height, minimum)), baseline};
}

LayoutManager::FragmentHeight LayoutManager::fragmentHeight(const QTextBlock &block, const QTextLine &line,
                                                            const QList<QTextLayout::FormatRange> &formats) const {
    const int start = line.textStart();
    if (isCollapsedFence(start, formats))
        return FragmentHeight{1, 1};
    if (isCollapsedBlankLine(block.position() + start))
        return FragmentHeight{3, 2};
    const FontMeasures &font = measures(this->font(start, line.textLength(), formats));
    const auto [has, attachmentHeight] = hasAttachment(block, start, line.textLength());
    const LineMeasures measures{font.lineHeight, font.ascent, line.ascent(), has, attachmentHeight,
                                paragraphLineSpacing(block)};
    return lineFragmentHeight(measures, m_lineHeightMultiple);
}

bool LayoutManager::isExtraLine(const QTextBlock &block) const {
    return block.length() == 1 && !block.next().isValid();
}

LayoutManager::FragmentHeight LayoutManager::extraLineFragment() const {
    const FontMeasures &font = measures(m_noteFont);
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

QFont LayoutManager::font(int start, int length, const QList<QTextLayout::FormatRange> &formats) const {
    const QFont standard = document()->defaultFont();
    std::optional<QFont> tallest;
    qreal tallestHeight = 0;
    for (const QTextLayout::FormatRange &range : formats) {
        if (range.start >= start + length || range.start + range.length <= start || range.length <= 0)
            continue;
        // Hidden syntax takes no room, so it does not make the line higher either.
        if (range.format.boolProperty(TextStorageHighlighter::hiddenSyntaxProperty) || !hasFont(range.format))
            continue;
        const QFont font = range.format.font().resolve(standard);
        const qreal height = measures(font).lineHeight;
        if (!tallest || height > tallestHeight) {
            tallest = font;
            tallestHeight = height;
        }
    }
    return tallest.value_or(standard);
}

std::pair<bool, qreal> LayoutManager::hasAttachment(const QTextBlock &block, int start, int length) const {
    bool has = false;
    qreal height = 0;
    const int blockStart = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = fragment.position() - blockStart;
        if (from >= start + length || from + fragment.length() <= start)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.objectType() != TextObjectFormat::objectType)
            continue;
        has = true;
        if (const auto attachment = format.property(TextObjectFormat::attachmentProperty).value<TextAttachmentRef>())
            height = std::max(height, attachment->bounds.height());
    }
    return {has, height};
}

const LayoutManager::FontMeasures &LayoutManager::measures(const QFont &font) const {
    auto found = m_fontMeasures.find(font);
    if (found == m_fontMeasures.end()) {
        const QFontMetricsF metrics(font);
        found = m_fontMeasures.insert(font, FontMeasures{metrics.lineSpacing(), metrics.ascent(), metrics.averageCharWidth()});
    }
    return *found;
}

std::optional<qreal> LayoutManager::paragraphLineSpacing(const QTextBlock &block) const {
    const QTextBlockFormat format = block.blockFormat();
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
    return blocks && std::any_of(blocks->cbegin(), blocks->cend(),
                                 [&](const TextRange &range) { return range.contains(characterIndex); });
}

bool LayoutManager::isCollapsedBlankLine(qsizetype characterIndex) const {
    const QTextDocument *doc = document();
    if (characterIndex <= 1 || characterIndex >= doc->characterCount() - 1)
        return false;
    for (qsizetype i = characterIndex - 2; i <= characterIndex; ++i) {
        if (doc->characterAt(int(i)) != QChar::ParagraphSeparator)
            return false;
    }
    if (m_selection.isEmpty() && m_selection.location == characterIndex)
        return false;
    return !isInCodeBlock(characterIndex);
}
