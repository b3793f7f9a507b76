/*
 * Turns a hex text into a colour in two independent readings, its numeric value and its character
 * count, where the count alone picks how the value's bytes are split into channels.
 */
#include "core/highlighter/ColorExtensions.h"

#include <QTextBoundaryFinder>

namespace {
// Hexadecimal digits as a scanner reads them: blanks skipped, an optional "0x", then digits
// as far as they go. Nothing read gives 0.
quint64 scanHex(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i + 1 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X'))
        i += 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        // With any of the top four bits set, the next shift would push them out, so this is
        // checked before shifting.
        if (value > (~quint64(0) >> 4))
            return ~quint64(0); // overflow saturates, as the scanner does
        value = (value << 4) | quint64(digit);
    }
    return value;
}

qsizetype characterCount(const QString &text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0 and steps to each following boundary, so an empty text counts 0 and a
    // letter with a combining accent counts 1.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

double component(quint64 value, int shift) {
    // For 0x336699 and shift 16 this keeps 0x33, and 51 / 255 gives 0.2.
    return double((value >> shift) & 0xff) / 255.0;
}
}

QColor colorFromHex(const QString &hex) {
    QString text = hex.trimmed();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    const quint64 value = scanHex(text);
    // A stray character still counts here though it ends the number: "12zz56" has six characters
    // but the value 0x12, giving red 0, green 0, blue 18 / 255.
    switch (characterCount(text)) {
    case 8:
        return QColor::fromRgbF(component(value, 24), component(value, 16), component(value, 8),
                                component(value, 0));
    case 6:
        return QColor::fromRgbF(component(value, 16), component(value, 8), component(value, 0), 1.0);
    default:
        return QColor::fromRgbF(0, 0, 0, 1.0);
    }
}

QColor labelColor() {
    return QColor::fromRgbF(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1.0);
}
