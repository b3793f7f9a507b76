/*
 * Builds a copy of a text in which characters that case-fold to ASCII letters are replaced by
 * those letters, with a map from each position back to the source. ICU supplies the foldings, and
 * a bit set computed once spares most characters that call. A text without such characters yields
 * no copy at all.
 */
#include "core/highlighter/AsciiFoldedText.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <bitset>

namespace {
// The character's full case folding when it is all ASCII letters (at most three), else none.
std::optional<QString> asciiFolding(char32_t c) {
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, c);
    UChar folded[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = u_strFoldCase(folded, 8, source, length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status) || size <= 0)
        return std::nullopt;
    for (int32_t i = 0; i < size; ++i) {
        if (!((folded[i] >= u'a' && folded[i] <= u'z') || (folded[i] >= u'A' && folded[i] <= u'Z')))
            return std::nullopt;
    }
    return QString(reinterpret_cast<const QChar *>(folded), size);
}

// Which characters of the first plane fold to ASCII: a dozen, found once.
const std::bitset<0x10000> &firstPlaneFoldings() {
    static const std::bitset<0x10000> foldings = [] {
        std::bitset<0x10000> found;
        // Starts at 0x80 because foldingAt() returns before the lookup for ASCII.
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (!QChar::isSurrogate(c) && asciiFolding(c))
                found[c] = true;
        }
        return found;
    }();
    return foldings;
}

// The folding of the character at i (one unit, or a surrogate pair of `units`), when ASCII.
std::optional<QString> foldingAt(const QString &text, qsizetype i, int &units) {
    const char16_t c = text.at(i).unicode();
    // Set before any return, since of() advances by it even when there is no folding. A lone
    // surrogate counts as one unit and has none.
    units = 1;
    if (c < 0x80)
        return std::nullopt;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
        units = 2;
        return asciiFolding(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
    }
    if (!firstPlaneFoldings()[c])
        return std::nullopt;
    return asciiFolding(c);
}
}

std::optional<AsciiFoldedText> AsciiFoldedText::of(const QString &text) {
    std::optional<AsciiFoldedText> result;
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        const std::optional<QString> folding = foldingAt(text, i, units);
        // The copy begins at the first folding, and everything before it maps to itself. For "aß"
        // the text becomes "ass" and the origins 0, 1, 1, 2: both letters point at the "ß", and
        // the last entry is the end.
        if (folding && !result) {
            result = AsciiFoldedText();
            result->m_text.reserve(text.size() + 16);
            result->m_text = text.left(i);
            result->m_origins.reserve(size_t(text.size()) + 17);
            for (qsizetype k = 0; k < i; ++k)
                result->m_origins.push_back(k);
        }
        if (result) {
            const QStringView piece = folding ? QStringView(*folding) : QStringView(text).mid(i, units);
            result->m_text += piece;
            for (qsizetype k = 0; k < piece.size(); ++k)
                result->m_origins.push_back(folding ? i : i + k);
        }
        i += units;
    }
    // The extra entry lets origin() accept the end of a match that reaches the end of the text.
    if (result)
        result->m_origins.push_back(text.size());
    return result;
}
