/*
 * Cleans and rewrites note text; each function returns a new string and leaves its argument as it
 * was. The trimming and condensing functions share two templates, trimmed and joinedPieces, and
 * differ only in the character set they pass. Functions that count or compare user-perceived
 * characters go through Graphemes, so that a cluster is not cut apart. recode4byteString alone
 * needs ICU, through a transform cached per thread.
 */
#include "core/Extensions/StringTrimming.h"

#include "core/Extensions/CharacterSets.h"
#include "core/Extensions/Graphemes.h"

#include <unicode/translit.h>

#include <memory>

namespace {

template <typename InSet>
QString trimmed(const QString &text, InSet inSet) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end) {
        qsizetype units = 1;
        if (!inSet(CharacterSets::scalarAt(text, start, &units)))
            break;
        start += units;
    }
    // Stops at start, so a text wholly inside the set ends with both offsets equal and gives an
    // empty string.
    while (end > start) {
        qsizetype units = 1;
        if (!inSet(CharacterSets::scalarBefore(text, end, &units)))
            break;
        end -= units;
    }
    return text.mid(start, end - start);
}

// Pieces between separator scalars, empty pieces dropped, joined with one space.
template <typename IsSeparator>
QString joinedPieces(const QString &text, IsSeparator isSeparator) {
    QString result;
    result.reserve(text.size());
    qsizetype pieceStart = 0;
    // Ends a piece at each separator and once more at the end of the text. For " a  b " the pieces
    // are "", "a", "", "b" and "", of which two are kept, giving "a b".
    auto flush = [&](qsizetype pieceEnd) {
        if (pieceEnd > pieceStart) {
            if (!result.isEmpty())
                result.append(u' ');
            result.append(QStringView(text).mid(pieceStart, pieceEnd - pieceStart));
        }
    };
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        const char32_t c = CharacterSets::scalarAt(text, i, &units);
        if (isSeparator(c)) {
            flush(i);
            // Moved only after flush, which still needs the old start of the piece.
            pieceStart = i + units;
        }
        i += units;
    }
    flush(text.size());
    return result;
}

// The thread keeps ownership, so callers must not delete the result. A failed creation is cached
// as null too and is not tried again on that thread.
icu::Transliterator *composeMarksTransform() {
    // The inverse of stripping combining marks; made from the forward transform because creating
    // the reverse direction directly fails on the first try in a fresh ICU registry.
    thread_local std::unique_ptr<icu::Transliterator> transform = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> forward(icu::Transliterator::createInstance(
            icu::UnicodeString(u"NFD; [:Nonspacing Mark:] Remove; NFC"), UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !forward)
            return std::unique_ptr<icu::Transliterator>();
        std::unique_ptr<icu::Transliterator> inverse(forward->createInverse(status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Transliterator>();
        return inverse;
    }();
    return transform.get();
}

}

QString trim(const QString &text) { return trimmed(text, CharacterSets::isWhitespaceOrNewline); }

QString trimSpaces(const QString &text) { return trimmed(text, CharacterSets::isWhitespace); }

QString condenseWhitespace(const QString &text) { return joinedPieces(text, CharacterSets::isWhitespaceOrNewline); }

QString withoutSpecialCharacters(const QString &text) {
    return joinedPieces(text, [](char32_t c) { return !CharacterSets::isAlphanumeric(c); });
}

QString getSpacePrefix(const QString &text) {
    qsizetype n = 0;
    while (n < text.size() && (text[n] == u' ' || text[n] == u'\t'))
        ++n;
    return text.left(n);
}

std::optional<QString> getPrefixMatchSequentially(const QString &text, const QString &character) {
    if (Graphemes::count(character) != 1)
        return std::nullopt;
    // Characters compare by canonical equivalence, so a composed and a decomposed accent match.
    const QString wanted = character.normalized(QString::NormalizationForm_C);
    const QList<qsizetype> bounds = Graphemes::boundaries(text);
    qsizetype run = 0;
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        const QString current = text.mid(bounds[i], bounds[i + 1] - bounds[i]);
        // Plain equality is tried first and spares normalising the usual exact match.
        if (current != character && current.normalized(QString::NormalizationForm_C) != wanted)
            break;
        ++run;
    }
    if (run == 0)
        return std::nullopt;
    // Built from the given character, not cut from the text: when the text holds the decomposed
    // form, the result can be shorter in units than the prefix it stands for.
    return character.repeated(run);
}

QString removeLastNewLine(const QString &text) {
    // Takes off at most one line feed, so "a\n\n" keeps its first; a text ending in "\r\n" is
    // returned whole.
    if (text.endsWith(u'\n') && !text.endsWith(QStringLiteral("\r\n")))
        return text.left(text.size() - 1);
    return text;
}

QString trimMDSyntax(const QString &text) {
    QString result = text;
    // Longest marker first: replacing "# " before "## " would leave a stray "#" behind. The
    // markers are replaced wherever they occur, so "C# code" becomes "C code".
    for (const char16_t *heading : {u"###### ", u"##### ", u"#### ", u"### ", u"## ", u"# "})
        result.replace(QString::fromUtf16(heading), QStringLiteral(" "));
    for (const char16_t *mark : {u"```", u"- [ ]", u"- [x]", u"[[", u"]]", u"{{TOC}}", u"\uFFFC"})
        result.remove(QString::fromUtf16(mark));
    return result;
}

QString trunc(const QString &text, qsizetype length) {
    QString result = text;
    // These go before the heading test, so ":# A" becomes "# A" and then "A".
    result.remove(u':');
    result.remove(u'/');
    // One to six "#" and a space at the very start.
    qsizetype hashes = 0;
    while (hashes < result.size() && result[hashes] == u'#')
        ++hashes;
    // Seven or more hashes are no heading and stay.
    if (hashes >= 1 && hashes <= 6 && hashes < result.size() && result[hashes] == u' ')
        result.remove(0, hashes + 1);
    return result.left(Graphemes::offsetOf(result, std::max<qsizetype>(length, 0)));
}

QString capitalizingFirstLetter(const QString &text) {
    const qsizetype firstEnd = Graphemes::offsetOf(text, 1);
    // Only the first character is upper-cased, and it may grow: "ß" becomes "SS".
    return text.left(firstEnd).toUpper() + text.mid(firstEnd);
}

QString recode4byteString(const QString &text) {
    icu::Transliterator *transform = composeMarksTransform();
    if (!transform)
        return text;
    // The buffer is a copy, which transliterate changes in place. Without a transform, or with a
    // bogus result, the caller gets the text back unchanged.
    icu::UnicodeString buffer(reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()));
    transform->transliterate(buffer);
    if (buffer.isBogus())
        return text;
    return QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
}

QString escapePlus(const QString &text) {
    QString result = text;
    // "a+b" becomes "a%20b"; percent signs already present are left alone.
    result.replace(u'+', QStringLiteral("%20"));
    return result;
}

QString replaced(const QString &text, const QString &from, const QString &to, const QString &by) {
    if (from.isEmpty() || to.isEmpty())
        return text;
    const qsizetype start = text.indexOf(from);
    if (start < 0)
        return text;
    const qsizetype toStart = text.indexOf(to);
    if (toStart < 0)
        return text;
    // The end lies behind `to`, so both delimiters are replaced along with what they enclose:
    // "x[a]y" with "[", "]" and "-" has start 1 and end 4 and gives "x-y".
    const qsizetype end = toStart + to.size();
    if (end < start)
        return text;
    QString result = text;
    result.replace(start, end - start, by);
    return result;
}
