// Whole-line commands: moving the selected lines past their neighbour, clearing ticked tasks.
// Attachments move as they are, so an image keeps its link and its file.
#include "app/View/EditTextView.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"

#include <QApplication>

#include <algorithm>
#include <vector>

namespace {

// Edits whole lines, either swapping the selected ones with a neighbouring line or removing those
// that hold a ticked task. A move builds the swapped text in full, asks shouldChangeText, replaces
// both blocks with one insertText, then puts the selection back on the moved lines, reports the
// change and saves. Removal collects its ranges before the first edit and, where there is an undo
// stack, groups the deletions in one macro. The last line of a text may lack a line break, so the
// helpers shift a break from one block to the other to keep lines from running together.
bool endsWithBreak(const AttributedString &text) {
    return text.string().endsWith(QLatin1Char('\n'));
}

// A line break that looks like the text before it.
AttributedString lineBreakAfter(const AttributedString &text) {
    return AttributedString(QStringLiteral("\n"), text.isEmpty() ? AttributedString::Attributes()
                                                                 : text.attributes(text.length() - 1));
}

// Text without a final break, empty text included, is left alone, so the position never falls
// below zero.
void dropFinalBreak(AttributedString &text) {
    if (endsWithBreak(text))
        text.deleteCharacters(TextRange(text.length() - 1, 1));
}

}

void EditTextView::moveSelectedLinesDown() {
    if (!m_textStorage || m_textStorage->isEmpty() || isReadOnly())
        return;
    const AttributedString &text = m_textStorage->attributedString();
    const TextRange selection = selectedRange();
    const TextRange lines = text.lineRange(selection);
    // In "a\n" the first line ends at 2, which is the text's length, so the empty line after it
    // does not count as a line to move past.
    if (lines.upperBound() >= text.length()) {
        QApplication::beep();
        return;
    }
    const TextRange below = text.lineRange(TextRange(lines.upperBound(), 0));
    AttributedString moved = text.attributedSubstring(lines);
    AttributedString replacement = text.attributedSubstring(below);
    qsizetype added = 0;
    // With "a\nb" and the caret in "a", "b" gains a break and "a\n" loses its own, giving "b\na".
    // The length stays 3, but the moved line now starts at 2, one more than the length of "b";
    // added carries that one into the new selection.
    if (!endsWithBreak(replacement)) {
        replacement.append(lineBreakAfter(replacement));
        dropFinalBreak(moved);
        added = 1;
    }
    replacement.append(moved);
    const TextRange replaced = TextRange(lines.location, lines.length + below.length);
    if (!shouldChangeText(replaced, replacement.string()))
        return;
    insertText(replacement, replaced);
    setSelectedRange(TextRange(lines.location + below.length + added + selection.location - lines.location, selection.length));
    ensureCursorVisible();
    didChangeText();
    save();
}

void EditTextView::moveSelectedLinesUp() {
    if (!m_textStorage || m_textStorage->isEmpty() || isReadOnly())
        return;
    const AttributedString &text = m_textStorage->attributedString();
    const TextRange selection = selectedRange();
    const TextRange lines = text.lineRange(selection);
    if (lines.location == 0) {
        QApplication::beep();
        return;
    }
    // The character before the selected lines is the break that ends the line above, so its line
    // range is that whole line.
    const TextRange above = text.lineRange(TextRange(lines.location - 1, 0));
    AttributedString replacement = text.attributedSubstring(lines);
    AttributedString moved = text.attributedSubstring(above);
    // Here it is the selected lines that may lack the break: "a\nb" with the caret in "b" becomes
    // "b\na". No correction like added is needed, because the moved lines start where the line
    // above did.
    if (!endsWithBreak(replacement)) {
        replacement.append(lineBreakAfter(replacement));
        dropFinalBreak(moved);
    }
    replacement.append(moved);
    const TextRange replaced = TextRange(above.location, above.length + lines.length);
    if (!shouldChangeText(replaced, replacement.string()))
        return;
    insertText(replacement, replaced);
    setSelectedRange(TextRange(above.location + selection.location - lines.location, selection.length));
    ensureCursorVisible();
    didChangeText();
    save();
}

void EditTextView::clearCompletedTodos() {
    if (!m_textStorage || isReadOnly())
        return;
    const AttributedString &text = m_textStorage->attributedString();
    std::vector<TextRange> lines;
    text.enumerateAttribute(AttributedStringKey::todo, TextRange(0, text.length()),
                            [&](const QVariant &value, TextRange run, bool &) {
                                bool whole = false;
                                // Only a value that reads as the number 1 counts; an unticked
                                // task, or a value that is no number, keeps its line.
                                if (!value.isValid() || value.toInt(&whole) != 1 || !whole)
                                    return;
                                const TextRange line = text.lineRange(run);
                                // Several runs can lie in one line. Listing that line twice would
                                // delete it and then whatever text had moved into its place.
                                const bool overlaps = std::any_of(lines.begin(), lines.end(), [&](TextRange seen) {
                                    return line.location < seen.upperBound() && seen.location < line.upperBound();
                                });
                                if (!overlaps)
                                    lines.push_back(line);
                            });
    if (lines.empty())
        return;
    std::sort(lines.begin(), lines.end(), [](TextRange a, TextRange b) { return a.location > b.location; });
    TextUndoStack *stack = m_textStorage->undoStack();
    // The macro makes all the removals one undo step. Without a stack the lines are still removed.
    if (stack)
        stack->beginMacro(tr("Remove TODO Lines"));
    // Last first, so each removal leaves the ranges still to come where they were.
    for (const TextRange line : lines)
        insertText(AttributedString(), line);
    if (stack)
        stack->endMacro();
    save();
}
