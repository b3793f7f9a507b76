#pragma once

#include "core/RegexMatch.h"
#include "core/RegularExpression.h"
#include "core/TextRange.h"

#include <QString>

#include <functional>

// A Markdown pattern compiled once. A pattern that fails to compile is logged by
// RegularExpression and then matches nothing.
class MarklightRegex {
public:
    using Callback = std::function<void(const RegexMatch &match)>;

    MarklightRegex(const QString &pattern, RegularExpression::Options options)
        : m_regularExpression(pattern, options) {}

    const RegularExpression &regularExpression() const { return m_regularExpression; }

    // Calls back once per match inside range, in text order; the range's ends act as the
    // text's ends for anchors and look-arounds.
    void matches(const QString &text, TextRange range, const Callback &callback) const {
        if (!m_regularExpression.isValid())
            return;
        m_regularExpression.enumerateMatches(text, range, [&](const RegexMatch &match, bool &) { callback(match); });
    }

private:
    RegularExpression m_regularExpression;
};
