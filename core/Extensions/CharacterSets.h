#pragma once

#include <QChar>
#include <QStringView>

// Membership tests for the character sets the text helpers split and trim by, per Unicode scalar.
namespace CharacterSets {

// Horizontal white space: general category Zs and the tab.
inline bool isWhitespace(char32_t c) {
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators.
inline bool isNewline(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

inline bool isWhitespaceOrNewline(char32_t c) { return isWhitespace(c) || isNewline(c); }

// Letters and marks.
inline bool isLetter(char32_t c) { return QChar::isLetter(c) || QChar::isMark(c); }

// Letters, marks and numbers.
inline bool isAlphanumeric(char32_t c) { return isLetter(c) || QChar::isNumber(c); }

inline bool isDecimalDigit(char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; }

// Scalar starting at `i`, and how many UTF-16 units it takes. A lone surrogate stands for itself.
inline char32_t scalarAt(QStringView text, qsizetype i, qsizetype *units = nullptr) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        if (units)
            *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    if (units)
        *units = 1;
    return c.unicode();
}

// Scalar ending just before `end`, and how many units it takes.
inline char32_t scalarBefore(QStringView text, qsizetype end, qsizetype *units = nullptr) {
    const QChar c = text[end - 1];
    if (c.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate()) {
        if (units)
            *units = 2;
        return QChar::surrogateToUcs4(text[end - 2], c);
    }
    if (units)
        *units = 1;
    return c.unicode();
}

}
