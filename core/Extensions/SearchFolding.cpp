#include "core/Extensions/SearchFolding.h"

#include "core/Extensions/CharacterSets.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The folds of U+0080...U+00FF, each made by the whole fold.
const std::array<QString, 128> &latin1Folds() {
    static const std::array<QString, 128> folds = [] {
        std::array<QString, 128> made;
        for (char16_t c = 0x80; c < 0x100; ++c)
            made[size_t(c - 0x80)] = foldForSearchAtOnce(QStringView(&c, 1));
        return made;
    }();
    return folds;
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Writes the lower case of the ASCII characters of `text` from `from` on to `out`, up to `to` or
// the first other character; answers where it stopped.
qsizetype lowerAscii(const char16_t *text, qsizetype from, qsizetype to, char16_t *out) {
    qsizetype i = from;
#if defined(__SSE2__)
    // Eight at a time: all of a text but its few other characters takes this way.
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    const __m128i beforeA = _mm_set1_epi16('A' - 1);
    const __m128i afterZ = _mm_set1_epi16('Z' + 1);
    const __m128i caseBit = _mm_set1_epi16(0x20);
    for (; i + 8 <= to; i += 8) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, notAscii), zero)) != 0xFFFF)
            break;
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(units, beforeA), _mm_cmplt_epi16(units, afterZ));
        units = _mm_add_epi16(units, _mm_and_si128(upper, caseBit));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + (i - from)), units);
    }
#endif
    for (; i < to && text[i] < 0x80; ++i) {
        const char16_t c = text[i];
        out[i - from] = char16_t(c + (char16_t(c - u'A') < 26 ? 32 : 0));
    }
    return i;
}

// Appends the fold of `text[from, to)`, characters below U+0100 only, to `out`.
void foldLow(QString &out, const char16_t *text, qsizetype from, qsizetype to) {
    const std::array<QString, 128> &latin1 = latin1Folds();
    qsizetype at = out.size();
    out.resize(at + (to - from));
    for (qsizetype i = from; i < to;) {
        const qsizetype end = lowerAscii(text, i, to, reinterpret_cast<char16_t *>(out.data()) + at);
        at += end - i;
        i = end;
        if (i == to)
            break;
        const QString &fold = latin1[size_t(text[i] - 0x80)];
        ++i;
        if (fold.size() == 1) {
            out[at++] = fold.front();
        } else {
            // No Latin-1 letter folds to more or less than one character today.
            out.resize(at);
            out.append(fold);
            at = out.size();
            out.resize(at + (to - i));
        }
    }
    out.resize(at);
}

bool isHighSurrogate(char16_t c) {
    return (c & 0xFC00) == 0xD800;
}
bool isLowSurrogate(char16_t c) {
    return (c & 0xFC00) == 0xDC00;
}

enum class Folded { whole, stopped, loneSurrogate };

// Folds `text` into `out` a run at a time: runs of characters below U+0100 of at most `longest`
// characters, and whole runs of the others. After each run `next(out, consumed)` may end the
// fold by answering false. A lone surrogate ends it too: normalising a whole text replaces one
// only when some other character of the text needs normalising, so no run may decide alone.
template <typename Next>
Folded foldRuns(QStringView text, qsizetype longest, QString &out, Next &&next) {
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        qsizetype end = i;
        if (units[i] < 0x100) {
            const qsizetype limit = std::min(size, i + longest);
            while (end < limit && units[end] < 0x100)
                ++end;
            foldLow(out, units, i, end);
        } else {
            while (end < size && units[end] >= 0x100) {
                if (isHighSurrogate(units[end]) && end + 1 < size && isLowSurrogate(units[end + 1]))
                    end += 2;
                else if (isHighSurrogate(units[end]) || isLowSurrogate(units[end]))
                    return Folded::loneSurrogate;
                else
                    ++end;
            }
            out.append(foldForSearchAtOnce(text.sliced(i, end - i)));
        }
        i = end;
        if (!next(out, i))
            return Folded::stopped;
    }
    return Folded::whole;
}

} // namespace

QString foldForSearchAtOnce(QStringView text) {
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    qsizetype kept = 0;
    for (qsizetype i = 0; i < decomposed.size();) {
        qsizetype units = 1;
        const char32_t c = CharacterSets::scalarAt(decomposed, i, &units);
        if (QChar::category(c) == QChar::Mark_NonSpacing) {
            stripped.append(QStringView(decomposed).sliced(kept, i - kept));
            kept = i + units;
        }
        i += units;
    }
    stripped.append(QStringView(decomposed).sliced(kept));
    return std::move(stripped).toCaseFolded();
}

QString foldForSearch(const QString &text) {
    // Most note text is ASCII, where folding is lower-casing; searches fold every note.
    if (isAscii(text))
        return text.toLower();
    QString folded;
    folded.reserve(text.size());
    if (foldRuns(text, text.size(), folded, [](const QString &, qsizetype) { return true; }) == Folded::loneSurrogate)
        return foldForSearchAtOnce(text);
    return folded;
}

std::optional<QString> foldForSearchInParts(QStringView text, qsizetype partSize, const std::function<bool()> &carryOn) {
    QString folded;
    folded.reserve(text.size());
    qsizetype nextAsk = partSize;
    const Folded result = foldRuns(text, partSize, folded, [&](const QString &, qsizetype consumed) {
        if (consumed < nextAsk)
            return true;
        nextAsk = consumed + partSize;
        return carryOn();
    });
    if (result == Folded::stopped)
        return std::nullopt;
    if (result == Folded::loneSurrogate)
        return foldForSearchAtOnce(text);
    return folded;
}

namespace {

// The first character at or after `from` that is not ASCII, or `size`.
qsizetype firstNotAscii(const char16_t *text, qsizetype from, qsizetype size) {
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, notAscii), zero)) != 0xFFFF)
            break;
    }
#endif
    while (i < size && text[i] < 0x80)
        ++i;
    return i;
}

char16_t lowerAsciiUnit(char16_t c) {
    return char16_t(c + (char16_t(c - u'A') < 26 ? 32 : 0));
}

// Whether the ASCII text `text[0, size)` holds the ASCII folded term, ignoring case: each place
// where the term's first letter stands in either case is compared in full.
bool asciiContains(const char16_t *text, qsizetype size, QStringView term) {
    const qsizetype length = term.size();
    if (size < length)
        return false;
    const char16_t *wanted = term.utf16();
    const char16_t first = wanted[0];
    const char16_t firstUpper = char16_t(first - u'a') < 26 ? char16_t(first - 32) : first;
    const qsizetype last = size - length;
    const auto matchesAt = [&](qsizetype at) {
        for (qsizetype k = 1; k < length; ++k) {
            if (lowerAsciiUnit(text[at + k]) != wanted[k])
                return false;
        }
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lower = _mm_set1_epi16(short(first));
    const __m128i upper = _mm_set1_epi16(short(firstUpper));
    for (; i + 8 <= last + 1; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, lower), _mm_cmpeq_epi16(units, upper))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (matchesAt(i + bit / 2))
                return true;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i <= last; ++i) {
        if ((text[i] == first || text[i] == firstUpper) && matchesAt(i))
            return true;
    }
    return false;
}

// How much of an ASCII stretch foldedContains searches before it looks further for the stretch's end.
constexpr qsizetype asciiBlock = 512;

// foldedContains by folding the text a part at a time: any term.
bool foldedContainsByParts(QStringView text, QStringView foldedTerm) {
    // A term cut by a part's end is found whole in the next one, which starts with its head.
    const qsizetype kept = foldedTerm.size() - 1;
    const qsizetype part = std::max<qsizetype>(4096, 4 * foldedTerm.size());
    thread_local QString folded;
    folded.resize(0);
    bool found = false;
    const Folded result = foldRuns(text, part, folded, [&](QString &out, qsizetype) {
        if (out.size() < part)
            return true;
        if (QStringView(out).contains(foldedTerm)) {
            found = true;
            return false;
        }
        out.remove(0, out.size() - kept);
        return true;
    });
    if (result == Folded::whole)
        found = QStringView(folded).contains(foldedTerm);
    else if (result == Folded::loneSurrogate)
        found = foldForSearchAtOnce(text).contains(foldedTerm);
    // A huge text leaves no huge buffer behind.
    if (folded.capacity() > 4 * part)
        folded = QString();
    return found;
}

} // namespace

bool foldedContains(QStringView text, QStringView foldedTerm) {
    if (foldedTerm.isEmpty())
        return true;
    if (!isAscii(foldedTerm))
        return foldedContainsByParts(text, foldedTerm);
    // An ASCII term: the ASCII stretches of the text are searched as they are, ignoring case, and
    // only the other characters are folded, each run with as much of its ASCII neighbourhood
    // as a match across it can reach. Every stretch and window starts and ends before an ASCII
    // character or at an end of the text, where a fold may be cut.
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    const qsizetype reach = foldedTerm.size() - 1;
    thread_local QString window;
    for (qsizetype from = 0;;) {
        // The ASCII stretch from `from`, searched a block at a time as its end is looked for: a
        // term near its head is found without reading the rest. A match across a block's end
        // starts in its last `reach` characters, searched again with the next block.
        qsizetype other = from;
        for (qsizetype searched = from;;) {
            const qsizetype limit = std::min(size, other + asciiBlock);
            other = firstNotAscii(units, other, limit);
            if (asciiContains(units + searched, other - searched, foldedTerm))
                return true;
            if (other < limit || other == size)
                break;
            searched = std::max(searched, other - reach);
        }
        if (other == size)
            return false;
        // The window: `reach` characters before the run, the run, and `reach` after it; runs
        // closer than that to each other share one window.
        const qsizetype start = std::max(from, other - reach);
        qsizetype runEnd = other;
        qsizetype end = other;
        for (;;) {
            while (runEnd < size && units[runEnd] >= 0x80)
                ++runEnd;
            const qsizetype limit = std::min(size, runEnd + reach);
            end = firstNotAscii(units, runEnd, limit);
            if (end == limit)
                break;
            runEnd = end;
        }
        window.resize(0);
        if (foldRuns(text.sliced(start, end - start), end - start, window,
                     [](const QString &, qsizetype) { return true; }) == Folded::loneSurrogate)
            return foldForSearchAtOnce(text).contains(foldedTerm);
        if (QStringView(window).contains(foldedTerm))
            return true;
        from = runEnd;
    }
}

bool foldedStartsWith(const QString &text, const QString &foldedPrefix) {
    // An ASCII head folds to its lower case whatever follows it: compared in place, as a sort
    // asks this of thousands of titles at each keystroke.
    const qsizetype length = foldedPrefix.size();
    const char16_t *units = QStringView(text).utf16();
    const qsizetype compared = std::min(text.size(), length);
    if (firstNotAscii(units, 0, compared) == compared) {
        if (text.size() < length)
            return false;
        const char16_t *prefix = QStringView(foldedPrefix).utf16();
        for (qsizetype i = 0; i < length; ++i) {
            if (lowerAsciiUnit(units[i]) != prefix[i])
                return false;
        }
        return true;
    }
    // Folding goes code point by code point and drops marks, so a head cut between code points
    // folds to the beginning of the folded text; once that is as long as the prefix, it decides.
    qsizetype cut = std::min(text.size(), foldedPrefix.size() + 1);
    if (cut < text.size() && text.at(cut - 1).isHighSurrogate())
        ++cut;
    const QString head = foldForSearch(text.left(cut));
    if (cut == text.size() || head.size() >= foldedPrefix.size())
        return head.startsWith(foldedPrefix);
    return foldForSearch(text).startsWith(foldedPrefix);
}
