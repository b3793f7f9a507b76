/*
 * Compiles the pattern anew on each call and gathers the matches in a callback that appends one
 * list of group texts per match.
 */
#include "core/Extensions/StringMatching.h"

#include "core/RegularExpression.h"

QList<QStringList> matchingStrings(const QString &text, const QString &regex) {
    const RegularExpression expression(regex, RegularExpression::Option::dotMatchesLineSeparators,
                                       RegularExpression::ErrorReporting::silent);
    QList<QStringList> result;
    if (!expression.isValid())
        return result;
    expression.enumerateMatches(text, TextRange(0, text.size()), [&](const RegexMatch &match, bool &) {
        QStringList groups;
        for (int group = 0; group < match.numberOfRanges(); ++group) {
            const TextRange range = match.range(group);
            // An unused group still adds an entry, keeping list index and group number equal:
            // (a)|(b) on "b" gives "b", "", "b".
            groups.append(range.isNotFound() ? QString() : text.mid(range.location, range.length));
        }
        result.append(groups);
    });
    return result;
}
