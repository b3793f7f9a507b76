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

// The literal text of a pattern's tail: plain ASCII characters and escaped punctuation only.
std::optional<QString> literalOf(QStringView pattern) {
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i].unicode();
        if (c == u'\\' && i + 1 < pattern.size()) {
            c = pattern[++i].unicode();
            if (c >= 0x80 || QChar::isLetterOrNumber(c) || QChar::isSpace(c))
                return std::nullopt;
        } else if (c < 0x21 || c >= 0x7F || special.contains(QChar{c})) {
            return std::nullopt;
        }
        text += QChar{c};
    }
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

std::optional<AsciiWordRule> AsciiWordRule::of(const QString &pattern) {
    static const QString boundary = QStringLiteral("\\b");
    static const QString spaces = QStringLiteral("\\s*");
    AsciiWordRule rule;
    if (const auto only = setAt(pattern, 0); only && only->size() == pattern.size()) {
        const auto members = membersOf(*only);
        if (!members)
            return std::nullopt;
        rule.m_first = *members;
        rule.m_single = true;
        return rule;
    }
    rule.m_leadingBoundary = pattern.startsWith(boundary);
    qsizetype at = rule.m_leadingBoundary ? boundary.size() : 0;
    // A group around the identifier alone changes nothing the highlighter reads.
    qsizetype group = 0;
    if (QStringView(pattern).sliced(at).startsWith(u"(?:"))
        group = 3;
    else if (at + 1 < pattern.size() && pattern.at(at) == u'(' && pattern.at(at + 1) != u'?')
        group = 1;
    at += group;
    const auto first = setAt(pattern, at);
    if (!first)
        return std::nullopt;
    at += first->size();
    // [set]+ is [set][set]*.
    std::optional<QString> rest = first;
    if (at < pattern.size() && pattern.at(at) == u'+') {
        ++at;
    } else {
        rest = setAt(pattern, at);
        if (!rest)
            return std::nullopt;
        at += rest->size();
        if (at >= pattern.size() || pattern.at(at) != u'*')
            return std::nullopt;
        ++at;
    }
    if (group) {
        if (at >= pattern.size() || pattern.at(at) != u')')
            return std::nullopt;
        ++at;
    }
    QStringView tail = QStringView(pattern).sliced(at);
    if (tail != boundary || !rule.m_leadingBoundary) {
        // What may follow the identifier: a boundary before a look-ahead, spaces, and then a
        // text taken or looked ahead at.
        rule.m_boundaryBefore = tail.startsWith(boundary);
        if (rule.m_boundaryBefore)
            tail = tail.sliced(boundary.size());
        rule.m_spacesTaken = tail.startsWith(spaces);
        if (rule.m_spacesTaken)
            tail = tail.sliced(spaces.size());
        if (tail.startsWith(u"(?=") && tail.endsWith(u')')) {
            QStringView texts = tail.sliced(3, tail.size() - 4);
            rule.m_spacesLooked = texts.startsWith(spaces);
            if (rule.m_spacesLooked)
                texts = texts.sliced(spaces.size());
            if (texts.startsWith(u"(?:") && texts.endsWith(u')'))
                texts = texts.sliced(3, texts.size() - 4);
            for (const QStringView text : texts.split(u'|')) {
                const auto after = literalOf(text);
                if (!after)
                    return std::nullopt;
                rule.m_after.append(*after);
            }
            if (rule.m_spacesTaken && rule.m_spacesLooked)
                return std::nullopt;
        } else {
            if (rule.m_boundaryBefore)
                return std::nullopt;
            const auto after = literalOf(tail);
            if (!after)
                return std::nullopt;
            rule.m_after.append(*after);
            rule.m_takesAfter = true;
        }
    }
    const auto firstMembers = membersOf(*first);
    const auto restMembers = membersOf(*rest);
    const auto spaceMembers = membersOf(QStringLiteral("[\\s]"));
    if (!firstMembers || !restMembers || !spaceMembers)
        return std::nullopt;
    rule.m_first = *firstMembers;
    rule.m_rest = *restMembers;
    rule.m_space = *spaceMembers;
    if (!rule.m_after.isEmpty()) {
        // Only then does the engine's backing off never find a text earlier.
        for (const QString &after : std::as_const(rule.m_after)) {
            const char16_t opening = after.front().unicode();
            if (rule.m_rest[opening] || rule.m_space[opening])
                return std::nullopt;
        }
        for (char16_t c = 0; c < 128; ++c) {
            if (rule.m_rest[c] && rule.m_space[c])
                return std::nullopt;
        }
    }
    return rule;
}

std::optional<std::optional<TextRange>> AsciiWordRule::firstMatch(QStringView text, TextRange range) const {
    if (range.location < 0 || range.length < 0 || range.location > text.size())
        return std::nullopt;
    // The range is the whole text: nothing before its start, nothing after its end.
    const QStringView view = text.mid(range.location, std::min(range.length, text.size() - range.location));
    const qsizetype n = view.size();
    const auto isAsciiIn = [&](const std::array<bool, 128> &set, qsizetype at) {
        return view[at].unicode() < 0x80 && set[view[at].unicode()];
    };
    for (qsizetype p = 0; p < n; ++p) {
        const char16_t c = view[p].unicode();
        // A non-ASCII character may be a letter, a mark the boundary looks through, a format
        // character or a space: the engine decides. Those before p were all ASCII.
        if (c >= 0x80)
            return std::nullopt;
        if (!m_first[c])
            continue;
        if (m_single)
            return std::optional<TextRange>(TextRange(range.location + p, 1));
        if (m_leadingBoundary && isWordCharacter(c) == (p > 0 && isWordCharacter(view[p - 1].unicode())))
            continue;
        qsizetype q = p + 1;
        while (q < n && isAsciiIn(m_rest, q))
            ++q;
        if (q < n && view[q].unicode() >= 0x80)
            return std::nullopt;
        if (m_after.isEmpty()) {
            // The longest run that ends on a boundary, as the engine backs off.
            for (qsizetype e = q; e > p; --e) {
                const bool wordAfter = e < n && isWordCharacter(view[e].unicode());
                if (isWordCharacter(view[e - 1].unicode()) != wordAfter)
                    return std::optional<TextRange>(TextRange(range.location + p, e - p));
            }
            continue;
        }
        qsizetype r = q;
        if (m_spacesTaken || m_spacesLooked) {
            while (r < n && isAsciiIn(m_space, r))
                ++r;
            if (r < n && view[r].unicode() >= 0x80)
                return std::nullopt;
        }
        const bool ends = !m_boundaryBefore ||
                          isWordCharacter(view[q - 1].unicode()) != (q < n && isWordCharacter(view[q].unicode()));
        const QStringView rest = view.sliced(r);
        const qsizetype lookedFrom = m_spacesTaken ? r : q;
        for (const QString &after : m_after) {
            if (ends && rest.startsWith(after))
                return std::optional<TextRange>(
                    TextRange(range.location + p, (m_takesAfter ? r + after.size() : lookedFrom) - p));
        }
        // An attempt inside this identifier reaches the same spaces and the same texts: it fails too.
        p = q - 1;
    }
    return std::optional<TextRange>();
}
