#include "core/NotesTextProcessor.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QVarLengthArray>

#include <algorithm>

namespace Key = AttributedStringKey;

void NotesTextProcessor::concealSyntax(AttributedString &attributedString, TextRange range,
                                       std::optional<TextRange> caretParagraph) {
    const bool hide = UserDefaultsManagement::hideMarkdownSyntax();
    const QColor shownColor = syntaxColor();
    attributedString.enumerateAttribute(Key::font, range, [&](const QVariant &value, TextRange run, bool &) {
        if (value.metaType() != QMetaType::fromType<QFont>())
            return;
        const QVariant stored = attributedString.attribute(Key::concealedSyntaxFont, run.location);
        const QFont syntaxFont =
            stored.metaType() == QMetaType::fromType<QFont>() ? stored.value<QFont>() : value.value<QFont>();
        const bool shown = !hide || (caretParagraph && caretParagraph->intersects(run));
        AttributedString::Attributes attributes;
        attributes.insert(Key::concealedSyntaxFont, syntaxFont);
        attributes.insert(Key::font, syntaxFont);
        attributes.insert(Key::concealedSyntaxHidden, !shown);
        attributes.insert(Key::foregroundColor, shown ? shownColor : QColor(Qt::transparent));
        attributedString.addAttributes(attributes, run);
    });
}

namespace {

// Compared in place: no variant is made for a value that mostly is already there.
template <typename T>
bool holds(const AttributedString::Attributes &attributes, const QString &key, const T &expected) {
    const auto value = attributes.constFind(key);
    return value != attributes.cend() && value->metaType() == QMetaType::fromType<T>() &&
           *static_cast<const T *>(value->constData()) == expected;
}

bool overlapsAny(TextRange range, const QList<TextRange> &ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const TextRange &r) { return range.intersects(r); });
}

} // namespace

QList<TextRange> NotesTextProcessor::touchedCodeBlocks(const QList<TextRange> &codeBlockRanges, TextRange selection) {
    QList<TextRange> touched;
    // The blocks are in text order and disjoint: only those from the first one ending at or
    // after the selection's start can hold it.
    auto block = std::lower_bound(codeBlockRanges.cbegin(), codeBlockRanges.cend(), selection.location,
                                  [](const TextRange &r, qsizetype at) { return r.upperBound() < at; });
    for (; block != codeBlockRanges.cend() && block->location <= selection.upperBound(); ++block) {
        const bool holds = selection.isEmpty()
                               ? block->location <= selection.location && selection.location <= block->upperBound()
                               : block->intersects(selection);
        if (holds)
            touched.append(*block);
    }
    return touched;
}

bool NotesTextProcessor::refreshConcealedSyntax(TextStorage &textStorage, TextRange selection,
                                                const QList<TextRange> &codeBlockRanges, bool isFocused) {
    const AttributedString &text = textStorage.attributedString();
    if (selection.location < 0 || selection.length < 0 || text.length() < selection.upperBound())
        return false;
    const bool hide = UserDefaultsManagement::hideMarkdownSyntax();
    const TextRange caret = text.paragraphRange(selection);
    const QList<TextRange> touched = touchedCodeBlocks(codeBlockRanges, selection);

    TextStorage::Concealment &state = textStorage.concealment();
    const bool everything = !state.known || state.focused != isFocused || state.hidesSyntax != hide;
    // The same caret over runs untouched since the last refresh decides the same again: a typed
    // key reaches here from the edit, the caret move and the text change.
    if (!everything && !state.restyled && !textStorage.isEditing() && caret == state.caretParagraph &&
        touched == state.touchedBlocks)
        return false;
    QList<TextRange> visit;
    if (everything) {
        visit.append(TextRange(0, text.length()));
    } else {
        visit << state.caretParagraph << caret << state.touchedBlocks << touched;
        if (state.restyled)
            visit.append(*state.restyled);
        visit = joinedRanges(visit);
    }

    const QColor shownColor = syntaxColor();
    const QColor hiddenColor(Qt::transparent);
    bool changed = false;
    AttributedString &styled = textStorage.mutableAttributedString();
    const auto decide = [&](TextRange run, const QFont &syntaxFont) {
        // Each value is read before any is changed: one look-up of the run serves them all.
        const AttributedString::Attributes current = styled.attributes(run.location);
        // What changes is written in one edit of the run.
        bool fence = false;
        bool hiding = false;
        bool drawing = false;
        bool shown = false;
        if (const auto collapsed = current.constFind(Key::collapsedCodeFence);
            collapsed != current.cend() && collapsed->isValid()) {
            shown = !hide || (isFocused && overlapsAny(run, touched));
            fence = !holds(current, Key::collapsedCodeFence, !shown);
        } else {
            shown = !hide || (isFocused && run.intersects(caret));
        }
        hiding = !holds(current, Key::concealedSyntaxHidden, !shown);
        const QColor color = shown ? shownColor : hiddenColor;
        drawing = !(holds(current, Key::font, syntaxFont) && holds(current, Key::foregroundColor, color));
        if (!fence && !hiding && !drawing)
            return;
        // A caret going back and forth makes the same few edits: each is one kept set, which
        // the run's earlier edit by it is recognised by.
        const auto isThisChange = [&](const AttributedString::Attributes &kept) {
            return kept.size() == qsizetype(fence) + qsizetype(hiding) + 2 * qsizetype(drawing) &&
                   (!fence || holds(kept, Key::collapsedCodeFence, !shown)) &&
                   (!hiding || holds(kept, Key::concealedSyntaxHidden, !shown)) &&
                   (!drawing || (holds(kept, Key::font, syntaxFont) && holds(kept, Key::foregroundColor, color)));
        };
        QList<AttributedString::Attributes> &kept = state.changes;
        auto change = std::find_if(kept.cbegin(), kept.cend(), isThisChange);
        if (change == kept.cend()) {
            AttributedString::Attributes changes;
            if (fence)
                changes.insert(Key::collapsedCodeFence, !shown);
            if (hiding)
                changes.insert(Key::concealedSyntaxHidden, !shown);
            if (drawing) {
                changes.insert(Key::font, syntaxFont);
                changes.insert(Key::foregroundColor, color);
            }
            if (kept.size() >= 8)
                kept.removeFirst();
            kept.append(changes);
            change = kept.cend() - 1;
        }
        styled.addAttributes(*change, run);
        changed = true;
    };

    textStorage.beginEditing();
    qsizetype done = 0;
    for (const TextRange &range : std::as_const(visit)) {
        if (range.upperBound() <= done)
            continue;
        // The syntax runs are found in one walk over the stored runs, without a look-up per run;
        // deciding edits the runs, so it comes after the walk.
        QVarLengthArray<qsizetype, 32> syntax;
        const qsizetype from = std::max(range.location, done);
        styled.forEachRun(TextRange(from, range.upperBound() - from),
                          [&](const AttributedString::Attributes &attributes, TextRange run) {
                              const auto font = attributes.constFind(Key::concealedSyntaxFont);
                              if (font != attributes.cend() && font->metaType() == QMetaType::fromType<QFont>())
                                  syntax.append(run.location);
                          });
        for (const qsizetype position : std::as_const(syntax)) {
            if (position < done)
                continue;
            // The whole run, even where it reaches past the range, but not past a fence line's
            // end: syntax in the same font right after it is no fence.
            TextRange syntaxRun;
            const QVariant font = styled.attribute(Key::concealedSyntaxFont, position, &syntaxRun);
            TextRange run;
            styled.attribute(Key::collapsedCodeFence, position, &run, syntaxRun);
            decide(run, font.value<QFont>());
            done = run.upperBound();
        }
    }
    // Concealment never changes a paragraph style.
    textStorage.endPresentationEditing();

    state.known = true;
    state.focused = isFocused;
    state.hidesSyntax = hide;
    state.caretParagraph = caret;
    state.touchedBlocks = touched;
    state.restyled.reset();
    return changed;
}

void NotesTextProcessor::concealmentOfUnstyledText(TextStorage &textStorage, bool isFocused) {
    TextStorage::Concealment &state = textStorage.concealment();
    state.known = true;
    state.focused = isFocused;
    state.hidesSyntax = UserDefaultsManagement::hideMarkdownSyntax();
    state.caretParagraph = TextRange();
    state.touchedBlocks.clear();
    state.restyled.reset();
}
