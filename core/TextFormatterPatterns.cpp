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
        if (first.numberOfRanges() == 0)
            first = match;
    });
    return first;
}

}
