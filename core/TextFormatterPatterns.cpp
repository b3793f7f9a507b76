/*
 * Recognises list markers and strips them from lines. The patterns are function-local statics,
 * built on first use and handed out by reference; firstMatch runs one over a text, and
 * cleanListItem uses it to find how much of a line to cut.
 */
#include "core/TextFormatterPatterns.h"

namespace TextFormatterPatterns {

const MarklightRegex &bulletAndTask() {
    static const MarklightRegex regex(QStringLiteral("^(( |\t)*\\- \\[[x| ]*\\] )|^(( |\t)*[-|–|—|*|•|>|\\+]{1} )"), {});
    return regex;
}

const MarklightRegex &number() {
    static const MarklightRegex regex(QStringLiteral("^(( |\t)*[0-9]+\\. )"), {});
    return regex;
}

const MarklightRegex &numberItem() {
    static const MarklightRegex regex(QStringLiteral("^([0-9]+\\. )"), {});
    return regex;
}

const MarklightRegex &bulletItem() {
    static const MarklightRegex regex(QStringLiteral("^([-*–+]+ )"), {});
    return regex;
}

RegexMatch firstMatch(const MarklightRegex &regex, const QString &text) {
    RegexMatch first;
    regex.matches(text, TextRange(0, text.length()), [&first](const RegexMatch &match) {
        // The callback runs for further matches too, so a result that already has ranges is kept.
        if (first.numberOfRanges() == 0)
            first = match;
    });
    return first;
}

// Tasks are tested first because their "- " would also pass as a bullet and leave the box behind;
// 6 is the length of a task marker. "2. milk" gives "milk".
QString cleanListItem(const QString &line) {
    if (line.startsWith(QStringLiteral("- [ ] ")) || line.startsWith(QStringLiteral("- [x] ")))
        return line.mid(6);
    if (const RegexMatch match = firstMatch(numberItem(), line); match.numberOfRanges() > 0)
        return line.mid(match.range().upperBound());
    // A line containing "- [" keeps its dash, as it may be a box written another way.
    if (const RegexMatch match = firstMatch(bulletItem(), line); match.numberOfRanges() > 0 && !line.contains(QStringLiteral("- [")))
        return line.mid(match.range().upperBound());
    return line;
}

}
