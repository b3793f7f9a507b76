/*
 * Works out the small corrections that go with typing, deleting and inserting: quote marks of the
 * locale, dashes for hyphens, and the spaces around a word. Nothing is changed here: the functions
 * read the text and answer with an edit, a range or a string for the caller to apply. The quote
 * and dash checks look back from the caret, so they need the typed character to be in the text
 * already; the delete and insert helpers need the text as it is before the change.
 */
#include "core/TypingSubstitutions.h"

#include <QLocale>

namespace {

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// A quote after nothing, a space or an opening bracket opens.
bool opensAfter(QStringView text, qsizetype index) {
    if (index <= 0)
        return true;
    const QChar before = text.at(index - 1);
    // Dashes and opening curly quotes count too, so a single quote typed right after an opened
    // double one opens as well.
    return before.isSpace() || isLineEnd(before) || QStringView(u"([{<\u2014\u2013").contains(before) ||
           before == QChar(0x201C) || before == QChar(0x2018);
}

} // namespace

TypingSubstitutions::QuoteMarks TypingSubstitutions::localeQuoteMarks() {
    const QLocale locale;
    QuoteMarks marks;
    const QString doubles = locale.quoteString(QString());
    const QString singles = locale.quoteString(QString(), QLocale::AlternateQuotation);
    // The C locale's marks are the straight ones: nothing to turn them into.
    if (doubles.size() == 2 && doubles != QStringLiteral("\"\"")) {
        marks.doubleOpen = doubles.at(0);
        marks.doubleClose = doubles.at(1);
    }
    if (singles.size() == 2 && singles != QStringLiteral("''")) {
        marks.singleOpen = singles.at(0);
        marks.singleClose = singles.at(1);
    }
    return marks;
}

std::optional<TextEdit> TypingSubstitutions::quote(QStringView text, qsizetype caret, const QuoteMarks &marks) {
    if (caret <= 0 || caret > text.size())
        return std::nullopt;
    const QChar typed = text.at(caret - 1);
    if (typed != u'"' && typed != u'\'')
        return std::nullopt;
    // Looks at what stands before the quote itself. In "don't" that is a letter, so the apostrophe
    // becomes the closing single mark.
    const bool opens = opensAfter(text, caret - 1);
    const QChar mark = typed == u'"' ? (opens ? marks.doubleOpen : marks.doubleClose)
                                     : (opens ? marks.singleOpen : marks.singleClose);
    return TextEdit{TextRange(caret - 1, 1), QString(mark), TextRange(caret, 0)};
}

std::optional<TextEdit> TypingSubstitutions::dash(QStringView text, qsizetype caret) {
    if (caret < 2 || caret > text.size())
        return std::nullopt;
    const QChar after = text.at(caret - 1);
    if (!after.isSpace() && !isLineEnd(after))
        return std::nullopt;
    qsizetype start = caret - 1;
    while (start > 0 && text.at(start - 1) == u'-')
        --start;
    // For "see -- " with the caret at 7, the hyphens start at 4 and number 2. Longer runs and a
    // single hyphen stay as typed.
    const qsizetype hyphens = caret - 1 - start;
    if (hyphens != 2 && hyphens != 3)
        return std::nullopt;
    // Between words: a space before the hyphens, and prose before that on the same line.
    if (start < 2 || text.at(start - 1) != u' ')
        return std::nullopt;
    qsizetype lineStart = start - 1;
    while (lineStart > 0 && !isLineEnd(text.at(lineStart - 1)))
        --lineStart;
    // Hyphens that begin a line, indented or not, are left alone.
    if (QStringView(text).mid(lineStart, start - 1 - lineStart).trimmed().isEmpty())
        return std::nullopt;
    const QChar dash = hyphens == 2 ? QChar(0x2013) : QChar(0x2014);
    // The caret goes behind the dash and the space typed after it: to 6 in "see -- ".
    return TextEdit{TextRange(start, hyphens), QString(dash), TextRange(start + 1 + 1, 0)};
}

TextRange TypingSubstitutions::smartDeleteRange(QStringView text, TextRange selection) {
    if (selection.isEmpty() || selection.upperBound() > text.size())
        return selection;
    const qsizetype start = selection.location;
    const qsizetype end = selection.upperBound();
    const bool spaceBefore = start == 0 || text.at(start - 1) == u' ';
    const bool spaceAfter = end == text.size() || text.at(end) == u' ';
    if (!isWordPart(text.at(start)) || !isWordPart(text.at(end - 1)) || !spaceBefore || !spaceAfter)
        return selection;
    // Taking "two" out of "one two three" takes the space after it along, which leaves "one three"
    // with a single space.
    if (end < text.size() && text.at(end) == u' ' && (start == 0 || text.at(start - 1) == u' '))
        return TextRange(start, selection.length + 1);
    // At the end the space before goes instead: "one two" becomes "one".
    if (start > 0 && text.at(start - 1) == u' ' && (end == text.size() || isLineEnd(text.at(end))))
        return TextRange(start - 1, selection.length + 1);
    return selection;
}

QString TypingSubstitutions::smartInsertText(QStringView text, TextRange replaced, const QString &inserted) {
    // Text that begins or ends with a space or punctuation is inserted unchanged.
    if (inserted.isEmpty() || !isWordPart(inserted.front()) || !isWordPart(inserted.back()))
        return inserted;
    QString result = inserted;
    // The neighbours are those outside the replaced range: "two" put in at the end of "one"
    // becomes " two".
    if (replaced.location > 0 && replaced.location <= text.size() && isWordPart(text.at(replaced.location - 1)))
        result.prepend(u' ');
    if (replaced.upperBound() < text.size() && isWordPart(text.at(replaced.upperBound())))
        result.append(u' ');
    return result;
}
