/*
 * Strips Markdown marks by running an ordered list of regular expression replacements over the
 * text, then squeezing and trimming its spaces. Text without a marker character skips all of this
 * and comes back unchanged, extra spaces included. The rules are compiled on first use and shared
 * by later calls.
 */
#include "core/PlainMarkdown.h"

#include "core/Extensions/StringTrimming.h"
#include "core/RegularExpression.h"

#include <QList>

#include <utility>

namespace {

struct Rule {
    RegularExpression expression;
    QString replacement;
};

// In this order: each rule works on the result of the one before.
const QList<Rule> &rules() {
    static const QList<Rule> all = [] {
        // Order matters. The table separator rule needs the bars, so the rule that removes bars
        // comes last. The bullet goes before the task box: "- [x] Buy" becomes " [x] Buy", then "
        // Buy", and the final clean-up leaves "Buy".
        const std::pair<const char16_t *, const char16_t *> table[] = {
            {u"!?\\[([^\\]]*)\\]\\([^)]*\\)", u"$1"},
            {u"\\|?[ \\t]*:?-{3,}:?[ \\t]*(\\|[ \\t]*:?-{3,}:?[ \\t]*)+\\|?", u" "},
            {u"(?<!\\S)([-*_=~])\\1{2,}(?!\\S)", u" "},
            {u"\\*\\*(.+?)\\*\\*", u"$1"},
            {u"__(.+?)__", u"$1"},
            {u"~~(.+?)~~", u"$1"},
            {u"`+([^`]+?)`+", u"$1"},
            {u"(^|\\s)#{1,6}(?=\\s)", u"$1"},
            {u"(^|\\s)>(?=\\s)", u"$1"},
            {u"(^|\\s)[-*](?=\\s)", u"$1"},
            {u"(^|\\s)\\[[ xX]\\](?=\\s)", u"$1"},
            {u"\\s*\\|\\s*", u"  "},
        };
        QList<Rule> compiled;
        for (const auto &[pattern, replacement] : table)
            compiled.append(Rule{RegularExpression(QString::fromUtf16(pattern)), QString::fromUtf16(replacement)});
        return compiled;
    }();
    return all;
}

// Each rule needs at least one of these characters to match. A new rule built on another character
// must add it here, or plain() will return before the rule is tried.
bool hasMarker(const QString &text) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'|':
        case u'`':
        case u'*':
        case u'_':
        case u'~':
        case u'#':
        case u'>':
        case u'-':
        case u'[':
        case u'=':
            return true;
        default:
            break;
        }
    }
    return false;
}

// Runs of U+0020 become one; tabs and line ends are not touched.
QString collapseSpaces(const QString &text) {
    QString result;
    result.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (c == u' ') {
            // A space is only noted here and written before the next other character, so leading
            // and trailing ones vanish: "  a  b " gives "a b".
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace)
            result += u' ';
        pendingSpace = false;
        result += c;
    }
    return result;
}

} // namespace

namespace PlainMarkdown {

QString plain(const QString &text) {
    // Most previews hold no Markdown at all: they pass without any expression work.
    if (!hasMarker(text))
        return text;
    QString result = text;
    for (const Rule &rule : rules()) {
        RegularExpression::MatchStatus status = RegularExpression::MatchStatus::completed;
        QString replaced =
            rule.expression.stringByReplacingMatches(result, TextRange(0, result.size()), rule.replacement, {}, &status);
        // A rule cut short would leave half its matches rewritten.
        if (status == RegularExpression::MatchStatus::completed)
            result = std::move(replaced);
    }
    return trimSpaces(collapseSpaces(result));
}

} // namespace PlainMarkdown
