/*
 * Finds the comments, strings, keywords and other constructs of a language in code and colours
 * them, either in a new text or in place within a fenced block. The fence word picks a table from
 * a registry behind a lock, searchMode runs each mode of the table, and the keywords follow;
 * ranges claimed by comments and strings shut out what comes after. The renderer then turns the
 * matches into attributes. In a block the fence lines are styled last, because restyling the code
 * drops concealment.
 */
#include "core/highlighter/CodeHighlighter.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/ColorExtensions.h"
#include "core/highlighter/ConstructIndex.h"
#include "core/highlighter/KeywordMatcher.h"
#include "core/highlighter/LanguageRegistrations.h"
#include "core/highlighter/ProtectedRanges.h"
#include "core/highlighter/UnitPairs.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace {
// Read by every styling on any thread; written only by registrations.
struct Registry {
    std::shared_mutex lock;
    QHash<QString, std::shared_ptr<const LanguageDefinition>> languages; // lower-cased id -> table
    QHash<QString, QString> aliases;                                     // lower-cased alias -> id
};

Registry &registry() {
    static Registry shared;
    return shared;
}

// Compares whole names, so another scope that merely begins with "comment" or "string" protects
// nothing.
bool isProtectingScope(const QString &scope) {
    return scope == u"comment" || scope == u"string" || scope == u"comment.doc" || scope == u"subst";
}

bool isFenceWordTrimmed(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The matches of one mode within the search range, in the order found, each handed to `found`.
// `pieces`, when given, are those of the range's text.
template <typename Found>
void searchMode(const Mode &mode, const QString &text, TextRange searchRange, const ProtectedRanges &protectedRanges,
                const UnitPairs *pieces, Found found) {
    const TextRange range = searchRange.clampedTo(text.size());
    qsizetype pos = range.location;
    const qsizetype hi = range.upperBound();
    const RegularExpression *begin = mode.beginRegex();
    const RegularExpression *end = mode.endRegex();
    // The pieces only serve to skip a mode whose begin pattern cannot match in this text, before
    // any engine is set up.
    if (!begin || (pieces && !mode.beginMayMatchIn(*pieces)))
        return;
    // A line comment leaves its line feed to the next line.
    const bool endsBeforeLineFeed = mode.scope == u"comment" && mode.end == u"\n";

    // One engine per pattern for the whole pass, each search reset on its own range.
    RegularExpression::Searcher beginSearch(*begin, text);
    std::optional<RegularExpression::Searcher> endSearch;
    if (end)
        endSearch.emplace(*end, text);
    const AsciiWordRule *wordRule = mode.beginWordRule();
    // The word rule has two kinds of none. An outer none means it cannot tell and the engine is
    // asked; an inner none is a firm "no match" and is returned as it is, which ends the search.
    const auto firstBegin = [&](TextRange within) -> std::optional<TextRange> {
        if (wordRule) {
            if (const auto known = wordRule->firstMatch(text, within))
                return *known;
        }
        return beginSearch.firstRange(within);
    };
    ProtectedRanges::Walk protectedWalk(protectedRanges);
    while (pos < hi) {
        const auto match = firstBegin(TextRange(pos, hi - pos));
        if (!match)
            break;
        const qsizetype s = match->location;
        const qsizetype e = match->upperBound();
        // A begin inside a protected range is dropped and the search goes on at that range's end:
        // with 5 to 12 protected, a begin at 7 resumes at 12. Only the start is tested here, so a
        // match may still run into a protected range further on.
        if (const auto inside = protectedWalk.containing(s)) {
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
        // Without an end pattern, or when its end is not found, the match is just the begin text.
        qsizetype matchEnd = e;
        if (endSearch) {
            // The end is looked for from e on, so the begin text cannot close itself. For "ab"
            // with its quotes, the begin is 0 to 1, the closing quote 3 to 4, and the match 0 to
            // 4.
            if (const auto closing = endSearch->firstRange(TextRange(e, hi - e)))
                matchEnd = endsBeforeLineFeed ? closing->location : closing->upperBound();
        }
        // A mode without a scope marks nothing but still moves the search on.
        if (mode.scope)
            found(TextRange(s, matchEnd - s));
        // Since e is past s here, matchEnd is too, and the loop moves forward even when a line
        // comment closes right at e.
        pos = matchEnd;
    }
}
}

const CodeHighlighter::Options &CodeHighlighter::Options::defaultOptions() {
    static const Options shared;
    return shared;
}

CodeHighlighter::FenceStyling CodeHighlighter::FenceStyling::standalone() {
    FenceStyling styling;
    // These read the settings whenever they are called, so a change reaches the next styling
    // without a new FenceStyling.
    styling.codeFont = [] { return UserDefaultsManagement::codeFont(); };
    styling.concealSyntax = [](AttributedString &, TextRange) {};
    styling.hideMarkdownSyntax = [] { return UserDefaultsManagement::hideMarkdownSyntax(); };
    return styling;
}

CodeHighlighter::CodeHighlighter(const Options &options)
    : m_options(options), m_renderer(options.style), m_fenceStyling(FenceStyling::standalone()),
      m_constructs(std::make_shared<ConstructIndex>()) {
    static std::once_flag builtIn;
    // The first instance fills the shared registry; others made meanwhile on other threads wait
    // here until it is done.
    std::call_once(builtIn, [this] { registerBuiltInLanguages(*this); });
}

QStringList CodeHighlighter::getLanguages() const {
    Registry &shared = registry();
    const std::shared_lock lock(shared.lock);
    return shared.languages.keys();
}

void CodeHighlighter::updateStyle(const HighlightStyle &style) {
    m_options.style = style;
    // The style lives in two places: block styling takes its base font and colour from the options
    // and the match looks from the renderer. Both are replaced together, or a block would mix two
    // styles. Texts already coloured stay as they are until styled again.
    m_renderer = AttributedStringRenderer(style);
}

void CodeHighlighter::registerLanguage(const QString &id, std::shared_ptr<const LanguageDefinition> definition) {
    if (!definition)
        return;
    const QString key = id.toLower();
    Registry &shared = registry();
    // One exclusive lock covers the table and its aliases, so no reader sees an id before its
    // aliases. Aliases of a table replaced under the same id stay and lead to the new one.
    const std::unique_lock lock(shared.lock);
    shared.languages.insert(key, definition);
    if (definition->aliases) {
        for (const QString &alias : *definition->aliases)
            shared.aliases.insert(alias.toLower(), key);
    }
}

std::shared_ptr<const LanguageDefinition> CodeHighlighter::getLanguage(const QString &name) const {
    const QString key = name.toLower();
    Registry &shared = registry();
    const std::shared_lock lock(shared.lock);
    // The caller shares ownership, so a table in use lives on after the lock is gone, even if a
    // registration replaces it.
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
    const TextRange block = fullRange.clampedTo(textLength);

    std::shared_ptr<const LanguageDefinition> table;
    qsizetype fenceLength = 0;
    // The word decides the table and where the code begins. A word with no table still counts in
    // the fence length, and the code then gets the base look only.
    if (const auto word = getLanguage(text, block.location)) {
        table = getLanguage(*word);
        fenceLength = 3 + word->size();
    }
    // The three taken off the end are the closing backticks. A 17-unit block at 0 holding ```cpp,
    // a line feed, "int x;", a line feed and ``` has a fence length of 6, so the code is 6 to 14,
    // line feeds included. The max keeps a block too short for both fences from giving a negative
    // length.
    const TextRange code =
        TextRange(block.location + fenceLength, std::max<qsizetype>(0, block.length - fenceLength - 3)).clampedTo(textLength);

    TextRange target = code;
    // An edit that starts where the block starts is handled like no edit at all, and all the code
    // is restyled, since the fence word may have changed there.
    if (editedRange && editedRange->location != block.location) {
        const TextRange edited = editedRange->clampedTo(textLength);
        // Without a table, or when no construct reaches over the edit, only the edited range
        // itself is restyled.
        target = expandRangeForMultilineConstructs(text, edited, code, table.get()).value_or(edited);
    }

    // The target loses its concealment and takes the base font and colour, then the colours of
    // the matches: all set in one pass. The list is kept per thread, so that a long block's
    // thousands of matches do not take fresh memory on every pass.
    thread_local QList<Match> kept;
    QList<Match> matches;
    // While the list is in use, kept is empty, so it has to be swapped back, cleared, after the
    // styling.
    matches.swap(kept);
    // Only the target's own text is searched, so matches count from its start, as restyle expects.
    // That is why the target must first be widened: a comment opened before it would not be seen.
    if (table && !target.isEmpty())
        collectMatches(*table, text.string().mid(target.location, target.length), matches);
    AttributedString::Attributes base;
    base.insert(AttributedStringKey::font, m_options.style.font);
    base.insert(AttributedStringKey::foregroundColor, m_options.style.foregroundColor);
    static const QStringList concealment{AttributedStringKey::concealedSyntaxFont,
                                         AttributedStringKey::concealedSyntaxHidden};
    m_renderer.restyle(matches, text, target, base, concealment);
    matches.clear();
    kept.swap(matches);

    // Has to come after restyle, which may have taken the concealment off the fence lines.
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
    // A space ends the word too, so whatever follows the language name on the fence line is
    // ignored.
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
    // A word made of tabs alone trims down to an empty string, which is returned as such and not
    // as none.
    return string.mid(first, last - first);
}

QList<Match> CodeHighlighter::processLanguage(const LanguageDefinition &language, const QString &text) const {
    QList<Match> result;
    collectMatches(language, text, result);
    return result;
}

// The order of the modes decides: whichever protecting mode comes first in the table claims its
// text, so moving a comment mode after a string mode changes what is coloured.
void CodeHighlighter::collectMatches(const LanguageDefinition &language, const QString &text, QList<Match> &result) const {
    ProtectedRanges protectedRanges;
    const TextRange whole(0, text.size());
    const UnitPairs pieces(text);
    std::vector<TextRange> protectedByMode;
    for (const Mode &mode : language.contains) {
        if (!mode.scope)
            continue;
        const bool protecting = isProtectingScope(*mode.scope);
        // A mode's own matches never overlap, so those it protects shut out none of its later
        // ones: they join the protected ranges once the mode is done.
        protectedByMode.clear();
        // Each mode searches from the start of the text again and so gets a walk of its own.
        ProtectedRanges::Walk protectedWalk(protectedRanges);
        searchMode(mode, text, whole, protectedRanges, &pieces, [&](TextRange range) {
            // Drops the whole match even if only part of it is protected: with 10 to 20 protected,
            // a match from 5 to 12 goes, its free units included. The search still goes on from
            // 12.
            if (protectedWalk.overlaps(range))
                return;
            if (protecting)
                protectedByMode.push_back(range);
            result.append(Match(range, *mode.scope, text));
        });
        protectedRanges.addDisjoint(protectedByMode);
    }

    if (!language.keywords || language.keywords->isEmpty() || text.isEmpty())
        return;
    // Keywords respect the protected ranges but add none, so they may overlap each other and the
    // matches of other modes; the renderer settles which look shows.
    KeywordMatcher::forTable(language)->enumerate(text, [&](const QString &scope, TextRange range) {
        // An empty match colours nothing.
        if (!range.isEmpty() && !protectedRanges.overlaps(range))
            result.append(Match(range, scope, text));
    });
}

QList<Match> CodeHighlighter::processMode(const Mode &mode, const QString &text, TextRange searchRange,
                                          const QList<TextRange> &protectedRanges) const {
    QList<Match> result;
    if (!mode.scope)
        return result;
    // Checks only that a begin lies outside the protected ranges. Unlike collectMatches, it keeps
    // a match that runs into one.
    searchMode(mode, text, searchRange, ProtectedRanges(protectedRanges), nullptr,
               [&](TextRange range) { result.append(Match(range, *mode.scope, text)); });
    return result;
}

std::optional<TextRange> CodeHighlighter::expandRangeForMultilineConstructs(const AttributedString &text,
                                                                            TextRange editedRange,
                                                                            TextRange codeRange,
                                                                            const LanguageDefinition *language) const {
    if (!language)
        return std::nullopt;
    // The index remembers blocks between calls although this method is const, and it is shared by
    // copies of the highlighter.
    return m_constructs->widen(text.string(), editedRange, codeRange.clampedTo(text.length()), *language);
}

void CodeHighlighter::highlightCodeBlockDelimiters(AttributedString &text, TextRange range) const {
    const TextRange block = range.clampedTo(text.length());
    if (block.isEmpty())
        return;
    // A block shorter than three units uses its whole length, so the closing range never starts
    // before the block.
    const qsizetype fence = std::min<qsizetype>(3, block.length);
    const TextRange opening = text.lineRange(TextRange(block.location, fence));
    // Both ranges grow to full lines, so the language word is styled along with the backticks. If
    // the block lies on one line, the two are equal and the steps below simply run twice.
    const TextRange closing = text.lineRange(TextRange(block.upperBound() - fence, fence));
    // All three functions of the fence styling must be set, as they are called unchecked. The old
    // concealment font goes and the code font is set before concealSyntax runs, so what that sets
    // on the line is not overwritten by them.
    for (const TextRange &line : {opening, closing}) {
        text.removeAttribute(AttributedStringKey::concealedSyntaxFont, line);
        text.addAttribute(AttributedStringKey::font, m_fenceStyling.codeFont(), line);
        m_fenceStyling.concealSyntax(text, line);
        text.addAttribute(AttributedStringKey::collapsedCodeFence, m_fenceStyling.hideMarkdownSyntax(), line);
    }
}
