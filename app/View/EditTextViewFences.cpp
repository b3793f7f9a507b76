// Closing a code block by typing its fence where the editor already put one.
#include "app/View/EditTextView.h"

#include "core/TextStorage.h"

namespace {

bool isFenceLine(QStringView line) {
    return line.trimmed().startsWith(u"```");
}

} // namespace

// The caret ends "``" alone on a line inside an open block, and the next line is the lone fence
// that closes it: the typed fence is that one, so the caret steps past it instead of adding a second.
bool EditTextView::typeOverClosingFence() {
    if (!m_textStorage || isReadOnly())
        return false;
    const QString &text = m_textStorage->string();
    const qsizetype caret = selectedRange().location;
    const qsizetype lineStart = caret >= 1 ? text.lastIndexOf(u'\n', caret - 1) + 1 : 0;
    if (QStringView(text).mid(lineStart, caret - lineStart).trimmed() != u"``" || caret >= text.length() ||
        text.at(caret) != u'\n')
        return false;
    const qsizetype nextStart = caret + 1;
    qsizetype nextEnd = text.indexOf(u'\n', nextStart);
    if (nextEnd < 0)
        nextEnd = text.length();
    if (QStringView(text).mid(nextStart, nextEnd - nextStart).trimmed() != u"```")
        return false;
    // Inside an open block: an odd number of fence lines above this one.
    int fences = 0;
    for (qsizetype start = 0; start < lineStart;) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0 || end >= lineStart)
            end = lineStart - 1;
        if (isFenceLine(QStringView(text).mid(start, end - start)))
            ++fences;
        start = end + 1;
    }
    if (fences % 2 == 0)
        return false;

    const TextRange typed(lineStart, nextStart - lineStart);
    if (!shouldChangeText(typed, QString()))
        return true;
    insertText(AttributedString(), typed);
    setSelectedRange(TextRange(lineStart + (nextEnd - nextStart), 0));
    didChangeText();
    return true;
}
