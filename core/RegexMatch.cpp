/*
 * Finds where a match or one of its groups lies, by number from the stored list, or by name after
 * the compiled pattern has turned the name into a number. A failed lookup gives TextRange::none().
 */
#include "core/RegexMatch.h"

#include <unicode/regex.h>

RegexMatch::RegexMatch(QList<TextRange> ranges, std::shared_ptr<const icu::RegexPattern> pattern)
    : m_ranges(std::move(ranges)), m_pattern(std::move(pattern)) {}

TextRange RegexMatch::range(int group) const {
    if (group < 0 || group >= m_ranges.size())
        return TextRange::none();
    return m_ranges.at(group);
}

TextRange RegexMatch::range(const QString &name) const {
    if (!m_pattern)
        return TextRange::none();
    UErrorCode status = U_ZERO_ERROR;
    // This string aliases the name's buffer instead of copying it; false tells ICU not to expect a
    // terminating zero.
    const icu::UnicodeString groupName(false, reinterpret_cast<const UChar *>(name.constData()),
                                       static_cast<int32_t>(name.size()));
    const int32_t group = m_pattern->groupNumberFromName(groupName, status);
    if (U_FAILURE(status))
        return TextRange::none();
    return range(static_cast<int>(group));
}
