#include "core/Extensions/AttributedStringTags.h"

#include "core/RegularExpression.h"

void replaceTag(AttributedString &text, const QString &name, const QString &replacement) {
    const RegularExpression regex(QStringLiteral("(?<=^|\\s)") + RegularExpression::escapedPattern(name) +
                                      QStringLiteral("(?=$|\\s|/)"),
                                  RegularExpression::Option::caseInsensitive);
    if (!regex.isValid())
        return;
    const QList<RegexMatch> found = regex.matches(text.string(), TextRange(0, text.length()));
    for (auto match = found.crbegin(); match != found.crend(); ++match)
        text.replaceCharacters(match->range(), replacement);
}
