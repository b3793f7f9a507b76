#include "core/Extensions/SearchFolding.h"

#include "core/Extensions/CharacterSets.h"

#include <algorithm>

namespace {
bool isAscii(const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
}

QString foldForSearch(const QString &text) {
    // Most note text is ASCII, where folding is lower-casing; searches fold every note.
    if (isAscii(text))
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        qsizetype units = 1;
        const char32_t c = CharacterSets::scalarAt(decomposed, i, &units);
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            stripped.append(QStringView(decomposed).mid(i, units));
        i += units;
    }
    return stripped.toCaseFolded();
}

bool foldedStartsWith(const QString &text, const QString &foldedPrefix) {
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
