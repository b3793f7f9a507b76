#include "core/Extensions/Graphemes.h"

#include <QTextBoundaryFinder>

#include <optional>

namespace Graphemes {

QList<qsizetype> boundaries(QStringView text) {
    QList<qsizetype> result{0};
    if (text.isEmpty())
        return result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary())
        result.append(next);
    return result;
}

qsizetype count(QStringView text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

namespace {
// The index-th boundary of the window, or none when the window has fewer. The finder analyses
// its whole text up front, so it is given only the window.
std::optional<qsizetype> nthBoundary(QStringView window, qsizetype index) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    qsizetype offset = 0;
    for (qsizetype i = 0; i < index; ++i) {
        offset = finder.toNextBoundary();
        if (offset == -1)
            return std::nullopt;
    }
    return offset;
}

bool isTailored(char32_t c) {
    const QChar::Script script = QChar::script(c);
    return (script >= QChar::Script_Devanagari && script <= QChar::Script_Sinhala) || script == QChar::Script_Thai ||
           script == QChar::Script_Lao || script == QChar::Script_Tibetan || script == QChar::Script_Myanmar ||
           script == QChar::Script_Khmer;
}

// Whether the text holds a letter of a script whose clusters the boundary finder works out by
// rules of that script. Those rules reach along the whole run of the script and the common
// characters around it, so then only the whole text tells where its boundaries are.
bool hasTailoredScript(QStringView text) {
    const char16_t *units = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype size = text.size();
    constexpr qsizetype block = 64;
    for (qsizetype start = 0; start < size; start += block) {
        const qsizetype end = std::min(size, start + block);
        // All of them below U+0900 (nearly always): a cheap test of the whole block.
        char16_t high = 0;
        for (qsizetype i = start; i < end; ++i)
            high = std::max(high, units[i]);
        if (high < 0x0900)
            continue;
        for (qsizetype i = start; i < end; ++i) {
            char32_t c = units[i];
            if (c < 0x0900)
                continue;
            if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
                c = QChar::surrogateToUcs4(char16_t(c), units[i + 1]);
            if (isTailored(c))
                return true;
        }
    }
    return false;
}

// The offset as long as the text is plain ASCII: each character is one, a CR LF pair too.
// None once a character that is not ASCII follows, as it may join the one before it.
std::optional<qsizetype> asciiOffsetOf(QStringView text, qsizetype index) {
    qsizetype at = 0;
    for (qsizetype n = 0; n < index; ++n) {
        if (at >= text.size())
            return text.size();
        const char16_t c = text.at(at).unicode();
        if (c >= 0x80)
            return std::nullopt;
        const qsizetype next = at + (c == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1);
        if (next < text.size() && text.at(next).unicode() >= 0x80)
            return std::nullopt;
        at = next;
    }
    return at;
}
}

qsizetype offsetOf(QStringView text, qsizetype index) {
    if (index <= 0 || text.isEmpty())
        return 0;
    if (hasTailoredScript(text))
        return nthBoundary(text, index).value_or(text.size());
    // Without such scripts a boundary depends only on the text up to it and the character after
    // it: the text's start tells the first ones.
    if (const auto offset = asciiOffsetOf(text, index))
        return *offset;
    // Most characters are one or two units: a window of about twice the count usually holds
    // them. A boundary before the window's end is the text's own; the window's end itself may
    // not be one, and the window grows until the answer lies before it.
    qsizetype window = index * 2 + 32;
    while (window < text.size()) {
        // Never cut a surrogate pair: the character after a boundary decides it.
        const qsizetype end = text.at(window - 1).isHighSurrogate() ? window + 1 : window;
        if (const auto offset = nthBoundary(text.left(end), index); offset && *offset < end)
            return *offset;
        window *= 2;
    }
    return nthBoundary(text, index).value_or(text.size());
}

}
