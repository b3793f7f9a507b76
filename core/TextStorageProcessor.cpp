#include "core/TextStorageProcessor.h"

#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/StringDigests.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <algorithm>

namespace {

// A search over part of the text that behaves as the same search over all of it would there.
constexpr RegularExpression::MatchingOptions asInTheWholeText =
    RegularExpression::MatchingOption::withTransparentBounds | RegularExpression::MatchingOption::withoutAnchoringBounds;

} // namespace

void TextStorageProcessor::textStorageDidProcessEditing(TextStorage &textStorage, TextStorage::EditActions editedMask,
                                                        TextRange editedRange, qsizetype delta) {
    // Styling, image loading and highlights change attributes only: nothing to restyle.
    if (!editedMask.testFlag(TextStorage::EditAction::editedCharacters))
        return;
    process(textStorage, editedRange, delta);
}

QList<TextRange> TextStorageProcessor::findCodeBlocks(const QString &text, TextRange editedRange, qsizetype delta) {
    if (!UserDefaultsManagement::codeBlockHighlight())
        return {};
    QList<TextRange> found;
    if (!m_blocks || editedRange.length == text.size()) {
        m_blockRegex.enumerateMatches(text, TextRange(0, text.size()),
                                      [&](const RegexMatch &match, bool &) { found.append(match.range()); });
        return found;
    }

    const QList<TextRange> &before = *m_blocks;
    const qsizetype editStart = editedRange.location;
    const qsizetype oldEditEnd = editedRange.upperBound() - delta;
    found.reserve(before.size() + 1);
    // A block that ends before the edit, and the lookahead after it, saw no changed unit. The
    // blocks are in text order and disjoint, so both places are found by halving.
    qsizetype restart = 0;
    const qsizetype endingBefore =
        std::partition_point(before.cbegin(), before.cend(),
                             [&](const TextRange &block) { return block.upperBound() < editStart; }) -
        before.cbegin();
    if (endingBefore > 0) {
        const qsizetype kept = endingBefore - 1;
        restart = before.at(kept).location;
        // Copied once into the reserved list: a copy then a regrow would move them twice.
        found.resize(kept);
        std::copy(before.cbegin(), before.cbegin() + kept, found.begin());
    }

    // Blocks that start after the edit, whose text and the text before them are unchanged:
    // once the scan finds one of them again, the rest follow as they were.
    qsizetype after = std::partition_point(before.cbegin(), before.cend(),
                                           [&](const TextRange &block) { return block.location <= oldEditEnd; }) -
                      before.cbegin();
    bool inStep = false;
    m_blockRegex.enumerateMatches(text, TextRange(restart, text.size() - restart), asInTheWholeText,
                                  [&](const RegexMatch &match, bool &stop) {
                                      const TextRange block = match.range();
                                      while (after < before.size() && before.at(after).location + delta < block.location)
                                          ++after;
                                      found.append(block);
                                      if (after < before.size() &&
                                          TextRange(before.at(after).location + delta, before.at(after).length) == block) {
                                          inStep = true;
                                          stop = true;
                                      }
                                  });
    if (inStep) {
        // Thousands of blocks move by the edit: written in place, not appended one by one.
        const qsizetype kept = found.size();
        found.resize(kept + before.size() - after - 1);
        std::transform(before.cbegin() + after + 1, before.cend(), found.begin() + kept,
                       [delta](const TextRange &block) { return TextRange(block.location + delta, block.length); });
    }
    return found;
}

bool TextStorageProcessor::isStyledCopy(const Note &note, qsizetype length) {
    const std::optional<std::uint64_t> hash = note.cacheHash();
    if (!hash)
        return false;
    const QString content = note.contentString();
    return content.size() == length && fnv1a(content) == *hash;
}

void TextStorageProcessor::process(TextStorage &textStorage, TextRange editedRange, qsizetype delta) {
    // A scan in parts belongs to the text it began with: after an edit the whole text is searched.
    m_scan = CodeBlockScan();
    const std::shared_ptr<Note> note = m_note ? m_note() : nullptr;
    if (!note || textStorage.length() < 1) {
        m_imagesPendingFrom.reset();
        return;
    }

    const QString &text = textStorage.string();
    const bool wholeText = editedRange.length == textStorage.length();
    // The note's styled copy is the text: nothing to style. Only a load can bring it, so an
    // edit that keeps the length never takes that path.
    const bool styledCopy = wholeText && isStyledCopy(*note, textStorage.length());
    // A load the editor styles in parts has its code blocks found in parts as well.
    QList<TextRange> blocks;
    if (wholeText && !styledCopy && m_defersLoadStyling && UserDefaultsManagement::codeBlockHighlight()) {
        m_blocks.reset();
        m_scan = CodeBlockScan(m_detector.pattern(), text.size());
    } else {
        blocks = findCodeBlocks(text, editedRange, delta);
        m_blocks = blocks;
    }
    note->setCodeBlockRangesCache(blocks);

    // One group: what the edit restyles is drawn and reported once.
    textStorage.beginEditing();
    if (wholeText) {
        ++m_loadedTexts;
        m_asked.clear();
    }
    if (!m_unsaved.empty())
        retryPendingBytes(textStorage, *note);
    if (wholeText) {
        if (styledCopy) {
            m_detector.codeBlocks(textStorage.attributedString(), editedRange, delta, blocks);
            loadLoadedImages(textStorage);
            // The load drew the styled copy as it looks.
            textStorage.updateParagraphStyleOfDrawnText(editedRange);
            textStorage.endEditing();
            return;
        }
        // A deferred load gets its styling and paragraph styles from the editor, part by part.
        m_deferredLoad = m_defersLoadStyling;
        if (!m_deferredLoad)
            NotesTextProcessor::highlight(textStorage.mutableAttributedString());
        // The detector compares the next edit's blocks with this text's.
        m_detector.codeBlocks(textStorage.attributedString(), editedRange, delta, blocks);
        loadLoadedImages(textStorage);
        if (!m_deferredLoad)
            textStorage.updateParagraphStyle(editedRange);
        textStorage.endEditing();
        return;
    }

    // An edit filled the rest of a load at once: its pictures come first.
    if (m_imagesPendingFrom) {
        m_imagesPendingFrom = std::min(*m_imagesPendingFrom, editedRange.location);
        loadImagesBefore(textStorage, textStorage.length());
    }
    AttributedString &styled = textStorage.mutableAttributedString();
    const CodeBlockRanges ranges = m_detector.codeBlocks(styled, editedRange, delta, blocks);
    // Blocks that changed whole, and stretches that stopped being code, are restyled with the
    // edited paragraphs, as far as what reaches over lines needs.
    const QList<TextRange> changedCode = ranges.code.value_or(QList<TextRange>());
    const TextRange restyled = NotesTextProcessor::restyleRange(
        styled, editedRange, textStorage.replacedCharacters(), blocks, changedCode + ranges.md.value_or(QList<TextRange>()));
    // What the restyle leaves as it was is not drawn again: the restyle reaches far for what may
    // change, and mostly little does.
    TextRange touched = restyled;
    const auto meeting = std::partition_point(blocks.cbegin(), blocks.cend(),
                                              [&](const TextRange &b) { return b.upperBound() <= restyled.location; });
    for (auto block = meeting; block != blocks.cend() && block->location < restyled.upperBound(); ++block)
        touched = touched.unionWith(*block);
    AttributedString before = styled.attributedSubstring(touched);
    NotesTextProcessor::highlightMarkdown(styled, restyled, blocks);
    // The code the restyle went over is highlighted again, whole: what a key typed into a block
    // means can depend on lines around it (strings and comments over lines, patterns that look
    // ahead or behind over a line end), so one line alone is not highlighted as the block is.
    for (const TextRange &block : changedCode)
        NotesTextProcessor::highlightCodeBlock(styled, block);
    // The blocks are in text order: those meeting the restyle follow the first that ends after its start.
    for (auto block = meeting; block != blocks.cend() && block->location < restyled.upperBound(); ++block) {
        if (block->intersects(restyled) && !changedCode.contains(*block))
            NotesTextProcessor::highlightCodeBlock(styled, *block);
    }
    loadImages(textStorage, editedRange, false);
    textStorage.updateParagraphStyle(restyled);
    textStorage.forgetEditsWhereUnchanged(touched, std::move(before));
    textStorage.endEditing();
}

qsizetype TextStorageProcessor::codeBlocksKnownBefore(const TextStorage &textStorage) const {
    return m_scan.isDone() ? textStorage.length() : m_scan.knownBefore();
}

void TextStorageProcessor::findCodeBlocksBefore(const TextStorage &textStorage, qsizetype end) {
    if (m_scan.isDone() || m_scan.knownBefore() >= end)
        return;
    m_scan.scanThrough(textStorage.string(), end);
    publishScannedBlocks();
}

bool TextStorageProcessor::findMoreCodeBlocks(const TextStorage &textStorage, qsizetype length) {
    if (m_scan.isDone())
        return false;
    m_scan.scanNext(textStorage.string(), length);
    publishScannedBlocks();
    return !m_scan.isDone();
}

void TextStorageProcessor::publishScannedBlocks() {
    if (const std::shared_ptr<Note> note = this->note())
        note->setCodeBlockRangesCache(m_scan.blocks());
    if (!m_scan.isDone())
        return;
    m_blocks = m_scan.blocks();
    m_detector.setPreviousRanges(*m_blocks);
    m_scan = CodeBlockScan();
}
