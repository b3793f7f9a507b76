/*
 * Yes-or-no tests on whole texts, in two families. The format tests walk the text by UTF-16 unit
 * or, through allScalars, by Unicode scalar, and stop at the first one that settles the answer.
 * The search tests first bring the text into a comparable form, by folding or lower-casing, and
 * then look for terms in it.
 */
#include "core/Extensions/StringPredicates.h"

#include "core/Extensions/CharacterSets.h"
#include "core/Extensions/SearchFolding.h"

#include <QLocale>

namespace {

bool isAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiHex(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool isEmailLocalChar(QChar c) {
    static const QString extra = QStringLiteral(".!#$%&'*+/=?^_`{|}~-");
    return isAsciiAlnum(c) || extra.contains(c);
}

bool isDomainLabel(QStringView label) {
    // The empty check must come first, since front() and back() need at least one character.
    if (label.isEmpty() || label.size() > 63)
        return false;
    if (!isAsciiAlnum(label.front()) || !isAsciiAlnum(label.back()))
        return false;
    for (const QChar c : label) {
        if (!isAsciiAlnum(c) && c != u'-')
            return false;
    }
    return true;
}

// True when the test holds for each scalar, and so for an empty text too: isNumber has to exclude
// that case itself, while isWhitespace relies on it. scalarAt reports how many units the scalar
// takes, so a surrogate pair is tested once and stepped over whole.
template <typename Test>
bool allScalars(const QString &text, Test test) {
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        if (!test(CharacterSets::scalarAt(text, i, &units)))
            return false;
        i += units;
    }
    return true;
}

}

// Written out rather than as a pattern: matching only ASCII letters keeps look-alike letters that
// fold to ASCII under case-insensitive matching (the Kelvin sign, the long s) out, and nothing,
// not even a final newline, may follow the address.
bool isValidEmail(const QString &text) {
    const qsizetype at = text.indexOf(u'@');
    // Covers both a missing "@" (-1) and an empty local part (0).
    if (at <= 0)
        return false;
    const QStringView local = QStringView(text).left(at);
    for (const QChar c : local) {
        if (!isEmailLocalChar(c))
            return false;
    }
    // A second "@" lands in this part and fails there, as no label may contain it.
    const QStringView domain = QStringView(text).mid(at + 1);
    // split keeps empty pieces, so "a@b..c" and "a@b." fail on an empty label. A domain without a
    // dot is a single label and passes, as in "a@b".
    for (const QStringView label : domain.split(u'.')) {
        if (!isDomainLabel(label))
            return false;
    }
    return true;
}

bool isValidUUID(const QString &text) {
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 8 + 5 = 13, 18 and 23.
        const bool hyphenPosition = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPosition ? text[i] != u'-' : !isAsciiHex(text[i]))
            return false;
    }
    return true;
}

bool isNumber(const QString &text) {
    return !text.isEmpty() && allScalars(text, CharacterSets::isDecimalDigit);
}

// A hexadecimal digit never joins a following unit into one character unless that unit is a mark
// or joiner, which is no digit itself; so six digit units are exactly six digit characters.
bool isHexColor(const QString &text) {
    if (text.size() != 6)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool fullWidth = (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF26) ||
                               (u >= 0xFF41 && u <= 0xFF46);
        if (!isAsciiHex(c) && !fullWidth)
            return false;
    }
    return true;
}

bool isContainsLetters(const QString &text) {
    // Asks whether all scalars are non-letters and negates the answer, so the walk ends at the
    // first letter and an empty text gives false.
    return !allScalars(text, [](char32_t c) { return !CharacterSets::isLetter(c); });
}

bool isWhitespace(const QString &text) { return allScalars(text, CharacterSets::isWhitespaceOrNewline); }

bool startsWith(const QString &text, const QString &prefix) {
    const QString foldedPrefix = foldForSearch(prefix);
    // A prefix made only of combining marks folds to nothing, and every text starts with the empty
    // string; such a prefix counts as no match.
    if (foldedPrefix.isEmpty())
        return false;
    return foldForSearch(text).startsWith(foldedPrefix);
}

bool localizedStandardContains(const QString &text, const QStringList &terms) {
    if (terms.isEmpty())
        return false;
    // Folded once, outside the loop, because the text may be far longer than the terms.
    const QString folded = foldForSearch(text);
    for (const QString &term : terms) {
        const QString foldedTerm = foldForSearch(term);
        if (!foldedTerm.isEmpty() && folded.contains(foldedTerm))
            return true;
    }
    return false;
}

bool localizedCaseInsensitiveContainsTerms(const QString &text, const QStringList &terms) {
    if (terms.isEmpty())
        return true;
    // Lower-casing follows the default locale, so the answer can depend on the user's language
    // settings. An empty term is contained in any text and never makes the result false.
    const QString lower = QLocale().toLower(text);
    for (const QString &term : terms) {
        if (!lower.contains(term))
            return false;
    }
    return true;
}
