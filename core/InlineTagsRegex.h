#pragma once

#include "core/RegexMatch.h"
#include "core/RegularExpression.h"
#include "core/TextRange.h"

#include <QString>

#include <functional>

// The inline tag pattern, whose "#" is preceded (by look-behind) by the start of the range, a
// white-space character or a "(" that follows anything but "]". Searching with look-behind lets
// the engine jump from "#" to "#" instead of trying a match at every character. A tag that comes
// right after another one and a "(" ("#a(#b") is passed over, as when the character before the
// "(" belonged to the match before: callers rely on exactly those tags.
class InlineTagsRegex {
public:
    using Callback = std::function<void(const RegexMatch &match)>;

    InlineTagsRegex(const QString &pattern, RegularExpression::Options options)
        : m_regularExpression(pattern, options) {}

    const RegularExpression &regularExpression() const { return m_regularExpression; }

    // Calls back once per tag inside range, in text order. The match is the "#" and the tag;
    // group 1 is the tag. The range's ends act as the text's ends.
    void matches(const QString &text, TextRange range, const Callback &callback) const;

private:
    RegularExpression m_regularExpression;
};
