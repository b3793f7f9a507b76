#include "core/highlighter/CodeHighlighter.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/ColorExtensions.h"
#include "core/highlighter/KeywordMatcher.h"
#include "core/highlighter/LanguageRegistrations.h"
#include "core/highlighter/ProtectedRanges.h"

#include <QHash>

#include <algorithm>

namespace {
struct Registry {
    QHash<QString, std::shared_ptr<const LanguageDefinition>> languages; // lower-cased id -> table
    QHash<QString, QString> aliases;                                     // lower-cased alias -> id
};

Registry &registry() {
    static Registry shared;
    return shared;
}

bool isProtectingScope(const QString &scope) {
    return scope == u"comment" || scope == u"string" || scope == u"comment.doc" || scope == u"subst";
}

TextRange clampedToText(TextRange range, qsizetype textLength) {
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, textLength);
    const qsizetype end = std::clamp<qsizetype>(range.upperBound(), start, textLength);
    return TextRange(start, end - start);
}

bool isFenceWordTrimmed(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}
}

const CodeHighlighter::Options &CodeHighlighter::Options::defaultOptions() {
    static const Options shared;
    return shared;
}

CodeHighlighter::FenceStyling CodeHighlighter::FenceStyling::standalone() {
    FenceStyling styling;
    styling.codeFont = [] { return UserDefaultsManagement::codeFont(); };
    styling.concealSyntax = [](AttributedString &, TextRange) {};
    styling.hideMarkdownSyntax = [] { return UserDefaultsManagement::hideMarkdownSyntax(); };
    return styling;
}

CodeHighlighter::CodeHighlighter(const Options &options)
    : m_options(options), m_renderer(options.style), m_fenceStyling(FenceStyling::standalone()) {
    if (registry().languages.isEmpty())
        registerBuiltInLanguages(*this);
}

QStringList CodeHighlighter::getLanguages() const {
    return registry().languages.keys();
}

void CodeHighlighter::updateStyle(const HighlightStyle &style) {
    m_options.style = style;
    m_renderer = AttributedStringRenderer(style);
}

void CodeHighlighter::registerLanguage(const QString &id, std::shared_ptr<const LanguageDefinition> definition) {
    if (!definition)
        return;
    const QString key = id.toLower();
    Registry &shared = registry();
    shared.languages.insert(key, definition);
    if (definition->aliases) {
        for (const QString &alias : *definition->aliases)
            shared.aliases.insert(alias.toLower(), key);
    }
}

std::shared_ptr<const LanguageDefinition> CodeHighlighter::getLanguage(const QString &name) const {
    const QString key = name.toLower();
    const Registry &shared = registry();
    if (auto found = shared.languages.value(key))
        return found;
    const auto alias = shared.aliases.constFind(key);
    if (alias == shared.aliases.constEnd())
        return nullptr;
    return shared.languages.value(*alias);
}

AttributedString CodeHighlighter::highlight(const QString &code, const QString &language) const {
    if (const auto table = getLanguage(language))
        return m_renderer.render(code, processLanguage(*table, code));
    AttributedString::Attributes base;
    base.insert(AttributedStringKey::font, m_options.style.font);
    base.insert(AttributedStringKey::foregroundColor, labelColor());
    return AttributedString(code, base);
}

void CodeHighlighter::highlight(AttributedString &text, TextRange fullRange,
                                std::optional<TextRange> editedRange) const {
    const qsizetype textLength = text.length();
    const TextRange block = clampedToText(fullRange, textLength);

    std::shared_ptr<const LanguageDefinition> table;
    qsizetype fenceLength = 0;
    if (const auto word = getLanguage(text, block.location)) {
        table = getLanguage(*word);
        fenceLength = 3 + word->size();
    }
    const TextRange code = clampedToText(
        TextRange(block.location + fenceLength, std::max<qsizetype>(0, block.length - fenceLength - 3)), textLength);

    TextRange target = code;
    if (editedRange && editedRange->location != block.location) {
        const TextRange edited = clampedToText(*editedRange, textLength);
        target = expandRangeForMultilineConstructs(text, edited, code, table.get()).value_or(edited);
    }

    text.removeAttribute(AttributedStringKey::concealedSyntaxFont, target);
    text.removeAttribute(AttributedStringKey::concealedSyntaxHidden, target);
    text.addAttribute(AttributedStringKey::font, m_options.style.font, target);
    text.addAttribute(AttributedStringKey::foregroundColor, m_options.style.foregroundColor, target);

    if (table && !target.isEmpty()) {
        const QString part = text.string().mid(target.location, target.length);
        m_renderer.apply(processLanguage(*table, part), text, target.location);
    }

    highlightCodeBlockDelimiters(text, block);
}

std::optional<QString> CodeHighlighter::getLanguage(const AttributedString &text, qsizetype startingAt) {
    const QString &string = text.string();
    if (startingAt < 0 || string.size() - startingAt < 3)
        return std::nullopt;
    for (qsizetype i = startingAt; i < startingAt + 3; ++i) {
        if (string.at(i) != u'`')
            return std::nullopt;
    }
    const qsizetype wordStart = startingAt + 3;
    qsizetype wordEnd = wordStart;
    while (wordEnd < string.size() && string.at(wordEnd) != u'\n' && string.at(wordEnd) != u' ')
        ++wordEnd;
    if (wordEnd == wordStart)
        return std::nullopt;
    qsizetype first = wordStart;
    qsizetype last = wordEnd;
    while (first < last && isFenceWordTrimmed(string.at(first)))
        ++first;
    while (last > first && isFenceWordTrimmed(string.at(last - 1)))
        --last;
    return string.mid(first, last - first);
}

QList<Match> CodeHighlighter::processLanguage(const LanguageDefinition &language, const QString &text) const {
    QList<Match> result;
    ProtectedRanges protectedRanges;
    const TextRange whole(0, text.size());
    for (const Mode &mode : language.contains) {
        const QList<Match> found = findModeMatches(mode, text, whole, protectedRanges);
        for (const Match &match : found) {
            if (protectedRanges.overlaps(match.range))
                continue;
            result.append(match);
            if (isProtectingScope(match.scope))
                protectedRanges.add(match.range);
        }
    }

    if (!language.keywords || language.keywords->isEmpty() || text.isEmpty())
        return result;
    KeywordMatcher::forTable(language)->enumerate(text, [&](const QString &scope, TextRange range) {
        // An empty match colours nothing.
        if (!range.isEmpty() && !protectedRanges.overlaps(range))
            result.append(Match(range, scope, text));
    });
    return result;
}

QList<Match> CodeHighlighter::processMode(const Mode &mode, const QString &text, TextRange searchRange,
                                          const QList<TextRange> &protectedRanges) const {
    return findModeMatches(mode, text, searchRange, ProtectedRanges(protectedRanges));
}

QList<Match> CodeHighlighter::findModeMatches(const Mode &mode, const QString &text, TextRange searchRange,
                                              const ProtectedRanges &protectedRanges) const {
    QList<Match> result;
    const TextRange range = clampedToText(searchRange, text.size());
    qsizetype pos = range.location;
    const qsizetype hi = range.upperBound();
    const RegularExpression *begin = mode.beginRegex();
    const RegularExpression *end = mode.endRegex();
    if (!begin)
        return result;
    // A line comment leaves its line feed to the next line.
    const bool endsBeforeLineFeed = mode.scope == u"comment" && mode.end == u"\n";

    while (pos < hi) {
        const auto found = begin->firstMatch(text, TextRange(pos, hi - pos));
        if (!found)
            break;
        const qsizetype s = found->range().location;
        const qsizetype e = found->range().upperBound();
        if (const auto inside = protectedRanges.containing(s)) {
            pos = inside->upperBound();
            continue;
        }
        if (e == s) {
            // An empty begin match marks nothing; step over one character (a whole surrogate
            // pair) so the search moves on.
            pos = s + 1;
            if (pos < hi && text.at(s).isHighSurrogate() && text.at(pos).isLowSurrogate())
                ++pos;
            continue;
        }
        qsizetype matchEnd = e;
        if (end) {
            if (const auto closing = end->firstMatch(text, TextRange(e, hi - e)))
                matchEnd = endsBeforeLineFeed ? closing->range().location : closing->range().upperBound();
        }
        if (mode.scope)
            result.append(Match(TextRange(s, matchEnd - s), *mode.scope, text));
        pos = matchEnd;
    }
    return result;
}

std::optional<TextRange> CodeHighlighter::expandRangeForMultilineConstructs(const AttributedString &text,
                                                                            TextRange editedRange,
                                                                            TextRange codeRange,
                                                                            const LanguageDefinition *language) const {
    if (!language)
        return std::nullopt;
    const QString &string = text.string();
    const qsizetype es = editedRange.location;
    const qsizetype ee = editedRange.upperBound();
    const TextRange code = clampedToText(codeRange, string.size());
    const qsizetype cs = code.location;
    const qsizetype ce = code.upperBound();
    qsizetype start = es;
    qsizetype end = ee;
    bool anyMode = false;

    for (const Mode &mode : language->contains) {
        if (!mode.begin || !mode.end)
            continue;
        anyMode = true;
        const RegularExpression *begin = mode.beginRegex();
        const RegularExpression *closing = mode.endRegex();
        if (!begin || !closing)
            continue;

        if (*mode.begin == *mode.end) {
            // Delimiters that open and close alike: pair them up from the left.
            std::optional<TextRange> open;
            begin->enumerateMatches(string, code, [&](const RegexMatch &found, bool &stop) {
                const TextRange range = found.range();
                if (range.location >= es) {
                    if (open) {
                        start = std::min(start, open->location);
                        end = std::max(end, range.upperBound());
                    }
                    stop = true;
                    return;
                }
                open = open ? std::nullopt : std::optional<TextRange>(range);
            });
            continue;
        }

        // Only openers at or before the edit's end can cover its start.
        QList<TextRange> openers;
        begin->enumerateMatches(string, code, [&](const RegexMatch &found, bool &stop) {
            if (found.range().location > ee) {
                stop = true;
                return;
            }
            openers.append(found.range());
        });
        for (auto it = openers.crbegin(); it != openers.crend(); ++it) {
            if (it->upperBound() >= ce)
                continue;
            const auto found = closing->firstMatch(string, TextRange(it->upperBound(), ce - it->upperBound()));
            if (found && it->location <= es && es <= found->range().upperBound()) {
                start = std::min(start, it->location);
                end = std::max(end, found->range().upperBound());
                break;
            }
        }
    }
    if (!anyMode)
        return std::nullopt;

    start = std::max(start, cs);
    end = std::min(end, ce);
    if (start >= end || (start == es && end == ee))
        return std::nullopt;
    return TextRange(start, end - start);
}

void CodeHighlighter::highlightCodeBlockDelimiters(AttributedString &text, TextRange range) const {
    const TextRange block = clampedToText(range, text.length());
    if (block.isEmpty())
        return;
    const qsizetype fence = std::min<qsizetype>(3, block.length);
    const TextRange opening = text.lineRange(TextRange(block.location, fence));
    const TextRange closing = text.lineRange(TextRange(block.upperBound() - fence, fence));
    for (const TextRange &line : {opening, closing}) {
        text.removeAttribute(AttributedStringKey::concealedSyntaxFont, line);
        text.addAttribute(AttributedStringKey::font, m_fenceStyling.codeFont(), line);
        m_fenceStyling.concealSyntax(text, line);
        text.addAttribute(AttributedStringKey::collapsedCodeFence, m_fenceStyling.hideMarkdownSyntax(), line);
    }
}
