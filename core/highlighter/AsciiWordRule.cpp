#include "core/highlighter/AsciiWordRule.h"

#include "core/highlighter/QuietRegex.h"

namespace {

// Between ASCII characters "\b" is a change between word characters and others.
bool isWordCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The bracketed set starting at `at`, up to and with its closing bracket; none for nested sets
// or a missing bracket.
std::optional<QString> setAt(const QString &pattern, qsizetype at) {
    if (at >= pattern.size() || pattern.at(at) != u'[')
        return std::nullopt;
    for (qsizetype i = at + 1; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\') {
            ++i;
        } else if (c == u'[') {
            return std::nullopt;
        } else if (c == u']' && i > at + 1) {
            return pattern.mid(at, i - at + 1);
        }
    }
    return std::nullopt;
}

// Which ASCII characters the engine puts in the set.
std::optional<std::array<bool, 128>> membersOf(const QString &set) {
    const auto expression = compileQuietly(set, {});
    if (!expression)
        return std::nullopt;
    std::array<bool, 128> members{};
    for (char16_t c = 0; c < 128; ++c) {
        const QString one(QChar{c});
        members[c] = expression->firstMatch(one, TextRange(0, 1), RegularExpression::MatchingOption::anchored)
                         .has_value();
    }
    return members;
}

} // namespace

std::optional<AsciiWordRule> AsciiWordRule::of(const QString &pattern) {
    static const QString start = QStringLiteral("\\b");
    static const QString end = QStringLiteral("*\\b");
    if (!pattern.startsWith(start) || !pattern.endsWith(end))
        return std::nullopt;
    const auto first = setAt(pattern, start.size());
    if (!first)
        return std::nullopt;
    const auto rest = setAt(pattern, start.size() + first->size());
    if (!rest || start.size() + first->size() + rest->size() + end.size() != pattern.size())
        return std::nullopt;
    const auto firstMembers = membersOf(*first);
    const auto restMembers = membersOf(*rest);
    if (!firstMembers || !restMembers)
        return std::nullopt;
    AsciiWordRule rule;
    rule.m_first = *firstMembers;
    rule.m_rest = *restMembers;
    return rule;
}

std::optional<std::optional<TextRange>> AsciiWordRule::firstMatch(QStringView text, TextRange range) const {
    if (range.location < 0 || range.length < 0 || range.location > text.size())
        return std::nullopt;
    // The range is the whole text: nothing before its start, nothing after its end.
    const QStringView view = text.mid(range.location, std::min(range.length, text.size() - range.location));
    const qsizetype n = view.size();
    for (qsizetype p = 0; p < n; ++p) {
        const char16_t c = view[p].unicode();
        // A non-ASCII character may be a letter, a mark the boundary looks through, or a format
        // character: the engine decides. Those before p were all ASCII.
        if (c >= 0x80)
            return std::nullopt;
        if (!m_first[c] || isWordCharacter(c) == (p > 0 && isWordCharacter(view[p - 1].unicode())))
            continue;
        qsizetype q = p + 1;
        while (q < n && view[q].unicode() < 0x80 && m_rest[view[q].unicode()])
            ++q;
        if (q < n && view[q].unicode() >= 0x80)
            return std::nullopt;
        // The longest run that ends on a boundary, as the engine backs off.
        for (qsizetype e = q; e > p; --e) {
            const bool wordAfter = e < n && isWordCharacter(view[e].unicode());
            if (isWordCharacter(view[e - 1].unicode()) != wordAfter)
                return std::optional<TextRange>(TextRange(range.location + p, e - p));
        }
    }
    return std::optional<TextRange>();
}
