#include "core/InlineTagsRegex.h"

#include <optional>

void InlineTagsRegex::matches(const QString &text, TextRange range, const Callback &callback) const {
    if (!m_regularExpression.isValid())
        return;
    // End of the last tag reported: a "(" right after it cannot introduce the next one, since the
    // character before that "(" is taken.
    std::optional<qsizetype> lastEnd;
    m_regularExpression.enumerateMatches(text, range, [&](const RegexMatch &match, bool &) {
        const qsizetype hash = match.range().location;
        if (lastEnd && *lastEnd == hash - 1 && text.at(hash - 1) == u'(')
            return;
        lastEnd = match.range().upperBound();
        callback(match);
    });
}
