#pragma once

#include "core/TextRange.h"

#include <QList>
#include <QString>

#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// One match of a RegularExpression: the range of the whole match and of every capture group,
// in UTF-16 units of the whole searched text.
class RegexMatch {
public:
    RegexMatch() = default;
    RegexMatch(QList<TextRange> ranges, std::shared_ptr<const icu::RegexPattern> pattern);

    TextRange range() const { return range(0); }
    // TextRange::none() for a group that took no part in the match or does not exist.
    TextRange range(int group) const;
    // The range of a named group, "(?<name>...)"; TextRange::none() when there is no such group.
    TextRange range(const QString &name) const;
    // The whole match plus one per capture group.
    int numberOfRanges() const { return static_cast<int>(m_ranges.size()); }

private:
    QList<TextRange> m_ranges;
    // Kept for looking up group names.
    std::shared_ptr<const icu::RegexPattern> m_pattern;
};
