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
}

qsizetype offsetOf(QStringView text, qsizetype index) {
    if (index <= 0 || text.isEmpty())
        return 0;
    // Most characters are one or two units: a window of about twice the count usually holds them.
    // A boundary before the window's end depends only on the text up to it, so it is the text's
    // own; the window's end itself may not be one, and the window grows until the answer lies
    // before it.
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
