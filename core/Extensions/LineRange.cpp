/*
 * Widens a range by walking outwards: back until the unit before it is a terminator, and forward
 * to the next terminator, which is included. Lines and paragraphs share this walk and differ only
 * in U+2028.
 */
#include "core/Extensions/LineRange.h"

#include "core/Extensions/ClampedRange.h"

namespace {

bool isTerminator(QChar c, bool paragraphsOnly) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0085:
    case 0x2029:
        return true;
    case 0x2028:
        return !paragraphsOnly;
    default:
        return false;
    }
}

TextRange enclosing(const QString &text, TextRange range, bool paragraphsOnly) {
    const qsizetype n = text.length();
    const TextRange r = clampedRange(range, n);

    qsizetype start = r.location;
    // The \n of a \r\n belongs to the line the pair ends.
    if (start > 0 && start < n && text[start] == u'\n' && text[start - 1] == u'\r')
        --start;
    while (start > 0 && !isTerminator(text[start - 1], paragraphsOnly))
        --start;

    // Starts at the last unit, not behind it, or a range ending with its terminator would take in
    // the next line: in "ab\ncd" the range 0 to 3 stays as it is.
    qsizetype end = r.isEmpty() ? r.location : r.upperBound() - 1;
    while (end < n && !isTerminator(text[end], paragraphsOnly))
        ++end;
    if (end < n)
        end += (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ? 2 : 1;

    return TextRange(start, end - start);
}

} // namespace

TextRange lineRange(const QString &text, TextRange range) {
    return enclosing(text, range, false);
}

TextRange paragraphRange(const QString &text, TextRange range) {
    return enclosing(text, range, true);
}
