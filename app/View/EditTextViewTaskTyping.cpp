// Typing a task marker: the editor shows it as the checkbox a loaded note has.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/TextStorage.h"

#include <algorithm>

void EditTextView::boxTypedTask() {
    if (!m_textStorage || !note || isReadOnly() || !note->isMarkdown() || !selectedRange().isEmpty())
        return;
    const QString &text = m_textStorage->string();
    const qsizetype caret = selectedRange().location;
    constexpr qsizetype markerLength = 6;
    if (caret < markerLength)
        return;
    const qsizetype start = caret - markerLength;
    const QStringView marker = QStringView(text).mid(start, markerLength);
    if (marker != u"- [ ] " && marker != u"- [x] ")
        return;
    // Only at a line's start, past its indentation, and never inside code.
    for (qsizetype i = start - 1; i >= 0 && text.at(i) != u'\n'; --i) {
        if (text.at(i) != u' ' && text.at(i) != u'\t')
            return;
    }
    const QList<TextRange> blocks = codeBlockRanges();
    if (std::any_of(blocks.begin(), blocks.end(), [start](const TextRange &block) { return block.contains(start); }))
        return;

    AttributedString box(marker.toString(), typingAttributes());
    loadTasks(box);
    const TextRange range(start, markerLength);
    if (!shouldChangeText(range, box.string()))
        return;
    insertText(box, range);
    setSelectedRange(TextRange(start + box.length(), 0));
    didChangeText();
}
