#include "core/Extensions/Graphemes.h"

#include <QTextBoundaryFinder>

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

qsizetype offsetOf(QStringView text, qsizetype index) {
    if (index <= 0 || text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype offset = 0;
    for (qsizetype i = 0; i < index; ++i) {
        offset = finder.toNextBoundary();
        if (offset == -1)
            return text.size();
    }
    return offset;
}

}
