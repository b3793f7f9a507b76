/*
 * Compiles patterns with ICU and runs searches over a range of a QString's own buffer. Finding,
 * collecting, counting and replacing on an expression go through its enumerateMatches, which
 * borrows a searcher from the calling thread's idle list, runs it and gives it back.
 * Searcher::search holds the one match loop, and the searcher's other methods pass it a callback.
 * ICU reports positions relative to the input it was shown, so they are shifted by origin into
 * whole-text positions before a caller sees them. An expression whose pattern did not compile
 * keeps a null m_compiled and finds nothing.
 */
#include "core/RegularExpression.h"

#include "platform/Log.h"

#include <unicode/localpointer.h>
#include <unicode/regex.h>
#include <unicode/utext.h>

#include <algorithm>
#include <vector>

namespace {

// The options have their own bit values, so each one is translated separately. A plain cast would
// pick other behaviour: caseInsensitive is 1, which ICU reads as Unix line endings.
uint32_t icuFlags(RegularExpression::Options options) {
    using Option = RegularExpression::Option;
    uint32_t flags = 0;
    if (options & Option::caseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & Option::allowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & Option::ignoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (options & Option::dotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & Option::anchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & Option::useUnixLineSeparators)
        flags |= UREGEX_UNIX_LINES;
    if (options & Option::useUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    return flags;
}

// Both types are 16-bit UTF-16 units, so the cast views the same buffer. The pointer holds only
// while the string is alive and unchanged.
const UChar *units(const QString &text) {
    return reinterpret_cast<const UChar *>(text.constData());
}

QString describeParseError(UErrorCode status, const UParseError &where, const QString &pattern) {
    QString text = QString::fromLatin1(u_errorName(status));
    // The position starts out zeroed, so two zeros mean there is no place in the pattern to point
    // at.
    if (where.line > 0 || where.offset > 0)
        text += QStringLiteral(" at line %1, offset %2").arg(where.line).arg(where.offset);
    return text + QStringLiteral(" in pattern \"") + pattern + QLatin1Char('"');
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The match in the coordinates of the whole text; the matcher's input starts at origin.
RegexMatch matchOf(const icu::RegexMatcher &matcher, int64_t origin,
                   const std::shared_ptr<const icu::RegexPattern> &pattern) {
    const int32_t groups = matcher.groupCount();
    QList<TextRange> ranges;
    ranges.reserve(groups + 1);
    // The bound is inclusive because group 0 is the whole match: a pattern with 2 capture groups
    // gives 3 ranges, and the list index equals the group number.
    for (int32_t group = 0; group <= groups; ++group) {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t start = matcher.start64(group, status);
        const int64_t end = matcher.end64(group, status);
        // ICU gives -1 as the start of a group that took no part. It still gets an entry, or the
        // groups after it would move to wrong indexes.
        if (U_FAILURE(status) || start < 0)
            ranges.append(TextRange::none());
        else
            ranges.append(TextRange(static_cast<qsizetype>(origin + start), static_cast<qsizetype>(end - start)));
    }
    return RegexMatch(std::move(ranges), pattern);
}

// Appends the template's expansion for one match.
void appendExpansion(QString &out, const QString &templ, const RegexMatch &match, const QString &text) {
    const qsizetype count = templ.size();
    // The ranges include the whole match, so one less is the highest group number.
    const int groups = match.numberOfRanges() - 1;
    qsizetype i = 0;
    while (i < count) {
        const QChar c = templ.at(i);
        // The escaped character is copied without being looked at, so an escaped dollar sign
        // starts no group. A backslash at the very end has nothing to escape and is copied as it
        // is by the last branch.
        if (c == QLatin1Char('\\') && i + 1 < count) {
            out += templ.at(i + 1);
            i += 2;
        } else if (c == QLatin1Char('$') && i + 1 < count && isAsciiDigit(templ.at(i + 1))) {
            // The first digit is taken whether or not such a group exists: with 2 groups, "$5"
            // inserts nothing.
            int group = templ.at(i + 1).unicode() - '0';
            i += 2;
            while (i < count && isAsciiDigit(templ.at(i))) {
                // With 3 groups, "$12" would read as 12, which is too high, so group 1 is inserted
                // and the 2 stays as text. With 12 groups the same template inserts group 12.
                const int longer = group * 10 + (templ.at(i).unicode() - '0');
                if (longer > groups)
                    break;
                group = longer;
                ++i;
            }
            const TextRange range = match.range(group);
            if (!range.isNotFound())
                out += QStringView(text).mid(range.location, range.length);
        } else {
            out += c;
            ++i;
        }
    }
}

}

RegularExpression::RegularExpression(const QString &pattern, Options options, ErrorReporting reporting)
    : m_pattern(pattern), m_options(options) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    icu::LocalUTextPointer patternText(
        utext_openUChars(nullptr, units(m_pattern), static_cast<int64_t>(m_pattern.size()), &status));
    std::unique_ptr<icu::RegexPattern> compiled;
    if (U_SUCCESS(status))
        compiled.reset(icu::RegexPattern::compile(patternText.getAlias(), icuFlags(options), where, status));
    // Returning before m_compiled is set is what makes isValid() false; the pattern and options
    // still show what was asked for.
    if (U_FAILURE(status) || !compiled) {
        if (reporting == ErrorReporting::log)
            Log::line(QStringLiteral("Regular expression error: ") + describeParseError(status, where, m_pattern));
        return;
    }
    m_compiled = std::move(compiled);
}

// The count is asked of a matcher, so each call builds one and throws it away. An invalid
// expression, or a matcher that cannot be made, gives 0.
int RegularExpression::numberOfCaptureGroups() const {
    if (!m_compiled)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->matcher(status));
    return U_SUCCESS(status) && matcher ? static_cast<int>(matcher->groupCount()) : 0;
}

// The input must begin as UTEXT_INITIALIZER, since utext_openUChars accepts an existing UText only
// when it was initialised. Each search reopens it in place, and it is closed once, with the
// engine.
struct RegularExpression::Searcher::Engine {
    UText input = UTEXT_INITIALIZER;
    std::unique_ptr<icu::RegexMatcher> matcher;
    ~Engine() { utext_close(&input); }
};

RegularExpression::Searcher::Searcher(const RegularExpression &expression, const QString &text)
    : m_compiled(expression.m_compiled), m_timeLimit(expression.m_timeLimit), m_text(text) {}

// Defined here because deleting the engine needs its complete type, which the header only
// declares.
RegularExpression::Searcher::~Searcher() = default;

template <typename Found>
RegularExpression::MatchStatus RegularExpression::Searcher::search(TextRange range, MatchingOptions options,
                                                                   Found found) {
    const auto &compiled = m_compiled;
    // An invalid expression or a negative range counts as a finished search without matches, not
    // as a failure.
    if (!compiled || range.location < 0 || range.length < 0)
        return MatchStatus::completed;
    // Cuts the range to the text: with 10 units, location 8 and length 5 become 8 to 10, and
    // location 20 becomes the empty range at 10. Comparing the length with what is left avoids
    // adding location and length, which could overflow.
    const int64_t start = std::min<int64_t>(range.location, m_text.size());
    const int64_t end = start + std::min<int64_t>(range.length, m_text.size() - start);

    // With the default bounds the engine is shown only the range: ICU's opaque region bounds
    // still let look-behind see the text before the region. The other bounds use ICU's region.
    const bool isolated = !options.testFlag(MatchingOption::withTransparentBounds) &&
                          !options.testFlag(MatchingOption::withoutAnchoringBounds);
    // For location 100 and length 20, an isolated search shows ICU 20 units beginning at 100, and
    // a match it reports at 3 lies at 103. Otherwise ICU sees the whole text and its positions
    // need no shift.
    const int64_t origin = isolated ? start : 0;
    const int64_t inputLength = isolated ? end - start : static_cast<int64_t>(m_text.size());

    UErrorCode status = U_ZERO_ERROR;
    // The engine is missing on the first search and after one that ended in an engine error.
    if (!m_engine) {
        auto engine = std::make_unique<Engine>();
        // ICU matchers are not thread-safe, so each searcher has its own.
        engine->matcher.reset(compiled->matcher(status));
        if (U_FAILURE(status) || !engine->matcher)
            return MatchStatus::failed;
        // ICU rejects a negative limit as an error, so it is raised to 0, which means no limit.
        engine->matcher->setTimeLimit(std::max(0, m_timeLimit), status);
        engine->matcher->setStackLimit(backtrackLimit, status);
        if (U_FAILURE(status))
            return MatchStatus::failed;
        // Stored only after both limits were accepted, so an engine without them is never reused.
        m_engine = std::move(engine);
    }
    // The view points into m_text's buffer and copies nothing, so m_text must stay unchanged while
    // the search runs. Reopening it each time also replaces the view left from an earlier text.
    utext_openUChars(&m_engine->input, units(m_text) + origin, inputLength, &status);
    if (U_FAILURE(status))
        return MatchStatus::failed;
    icu::RegexMatcher &matcher = *m_engine->matcher;
    // Resetting keeps the time and stack limits; the region and both bounds are set anew.
    matcher.reset(&m_engine->input);
    // An isolated input is already exactly the range, so only the other case needs a region.
    if (!isolated)
        matcher.region(start, end, status);
    matcher.useTransparentBounds(options.testFlag(MatchingOption::withTransparentBounds));
    matcher.useAnchoringBounds(!options.testFlag(MatchingOption::withoutAnchoringBounds));
    if (U_FAILURE(status))
        return MatchStatus::failed;

    const bool anchored = options.testFlag(MatchingOption::anchored);
    // Kept in the matcher's coordinates, like the positions it is compared with: 0 for an isolated
    // search, the range start otherwise.
    int64_t expectedStart = start - origin;
    for (;;) {
        // find() itself steps one code point past an empty match, never into a surrogate pair.
        const bool matched = matcher.find(status);
        if (U_FAILURE(status)) {
            // An engine that gave up is not trusted again: the next search makes a new one.
            m_engine.reset();
            return status == U_REGEX_TIME_OUT ? MatchStatus::timedOut : MatchStatus::failed;
        }
        if (!matched)
            return MatchStatus::completed;
        // find() looks ahead for a match, so an anchored search must check where it began. After a
        // match from 0 to 3, one starting at 5 leaves a gap and ends the search as completed.
        if (anchored && matcher.start64(status) != expectedStart)
            return MatchStatus::completed;
        expectedStart = matcher.end64(status);
        // The matcher stands on the current match only until the next find(), so the callback must
        // read what it needs now.
        if (!found(matcher, origin))
            return MatchStatus::stopped;
    }
}

RegularExpression::MatchStatus RegularExpression::Searcher::enumerateMatches(TextRange range, MatchingOptions options,
                                                                             const MatchCallback &callback) {
    return search(range, options, [&](const icu::RegexMatcher &matcher, int64_t origin) {
        bool stop = false;
        // Calling an empty std::function would throw. Without a callback the matches are still
        // walked through, and the status tells how the search ended.
        if (callback)
            callback(matchOf(matcher, origin, m_compiled), stop);
        return !stop;
    });
}

// Answering false after the first match ends the loop. The status is dropped, so a search that
// timed out gives nothing, just like one without a match.
std::optional<RegexMatch> RegularExpression::Searcher::firstMatch(TextRange range, MatchingOptions options) {
    std::optional<RegexMatch> first;
    search(range, options, [&](const icu::RegexMatcher &matcher, int64_t origin) {
        first = matchOf(matcher, origin, m_compiled);
        return false;
    });
    return first;
}

// Reads only the bounds of the whole match, which spares building a RegexMatch and its list of
// group ranges.
std::optional<TextRange> RegularExpression::Searcher::firstRange(TextRange range) {
    std::optional<TextRange> first;
    search(range, {}, [&](const icu::RegexMatcher &matcher, int64_t origin) {
        UErrorCode status = U_ZERO_ERROR;
        const int64_t matchStart = matcher.start64(status);
        const int64_t matchEnd = matcher.end64(status);
        if (U_SUCCESS(status))
            first = TextRange(static_cast<qsizetype>(origin + matchStart), static_cast<qsizetype>(matchEnd - matchStart));
        return false;
    });
    return first;
}

namespace {

// Making an ICU matcher costs more than most short searches: a styling pass runs tens of
// thousands of them. Each thread keeps the engines of its recent searches and lends them out;
// one in use is not in the list, so a search made from inside another one's callback gets its own.
class IdleSearchers {
public:
    std::unique_ptr<RegularExpression::Searcher> take(const RegularExpression &expression, const QString &text) {
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if ((*it)->searches(expression)) {
                // Moved out and erased at once, so the list holds no null entry and a nested
                // search cannot be handed the same engine.
                std::unique_ptr<RegularExpression::Searcher> searcher = std::move(*it);
                m_idle.erase(it);
                searcher->setText(text);
                return searcher;
            }
        }
        return std::make_unique<RegularExpression::Searcher>(expression, text);
    }

    void giveBack(std::unique_ptr<RegularExpression::Searcher> searcher) {
        // The text is the caller's: an idle engine must not keep it alive.
        searcher->setText(QString());
        // Searchers are added at the back, so the front one was given back longest ago. At 48
        // entries it is destroyed to make room.
        if (m_idle.size() >= capacity)
            m_idle.erase(m_idle.begin());
        m_idle.push_back(std::move(searcher));
    }

private:
    static constexpr size_t capacity = 48;
    std::vector<std::unique_ptr<RegularExpression::Searcher>> m_idle;
};

IdleSearchers &idleSearchers() {
    // One list per thread needs no lock, and keeps each engine on the thread that made it.
    thread_local IdleSearchers searchers;
    return searchers;
}

} // namespace

RegularExpression::MatchStatus RegularExpression::enumerateMatches(const QString &string, TextRange range,
                                                                   MatchingOptions options,
                                                                   const MatchCallback &callback) const {
    // Also keeps invalid expressions out of the idle list, where their null patterns would all
    // compare as equal.
    if (!m_compiled)
        return MatchStatus::completed;
    std::unique_ptr<Searcher> searcher = idleSearchers().take(*this, string);
    const MatchStatus status = searcher->enumerateMatches(range, options, callback);
    // The list is used only before and after the search, so nested searches may change it
    // meanwhile. If the callback throws, the searcher is destroyed instead of being given back.
    idleSearchers().giveBack(std::move(searcher));
    return status;
}

std::optional<RegexMatch> RegularExpression::firstMatch(const QString &text, TextRange range,
                                                        MatchingOptions options) const {
    std::optional<RegexMatch> first;
    enumerateMatches(text, range, options, [&](const RegexMatch &match, bool &stop) {
        first = match;
        stop = true;
    });
    return first;
}

QList<RegexMatch> RegularExpression::matches(const QString &text, TextRange range, MatchingOptions options) const {
    QList<RegexMatch> all;
    enumerateMatches(text, range, options, [&](const RegexMatch &match, bool &) { all.append(match); });
    return all;
}

qsizetype RegularExpression::numberOfMatches(const QString &text, TextRange range, MatchingOptions options) const {
    qsizetype count = 0;
    enumerateMatches(text, range, options, [&](const RegexMatch &, bool &) { ++count; });
    return count;
}

QString RegularExpression::stringByReplacingMatches(const QString &text, TextRange range, const QString &templ,
                                                    MatchingOptions options, MatchStatus *status) const {
    QString result;
    // Marks how far the text has been carried over. Replacing digits in "a1b2" with "<$0>" first
    // adds "a" and "<1>" and moves this to 2, then adds "b" and "<2>" and moves it to 4, giving
    // "a<1>b<2>".
    qsizetype copied = 0;
    bool replaced = false;
    const MatchStatus ended = enumerateMatches(text, range, options, [&](const RegexMatch &match, bool &) {
        replaced = true;
        const TextRange whole = match.range();
        result += QStringView(text).mid(copied, whole.location - copied);
        appendExpansion(result, templ, match, text);
        copied = whole.upperBound();
    });
    if (status)
        *status = ended;
    if (!replaced)
        return text;
    // The rest holds the text after the last match, including what lies beyond the range or was
    // not searched because of an early end.
    result += QStringView(text).mid(copied);
    return result;
}

QString RegularExpression::escapedPattern(const QString &text) {
    // Some of these are special only in certain places, such as "-" and "&" inside a set or "#"
    // when comments are allowed. ICU takes a backslash before any of them as the plain character.
    static const QString special = QStringLiteral("\\*?+[](){}^$|./-#&~");
    QString escaped;
    // Twice the length is the worst case, with every character escaped, so the string does not
    // grow in the loop.
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QString RegularExpression::escapedTemplate(const QString &text) {
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Only these two mean something to appendExpansion: "$5" becomes "\$5" and is inserted as
        // "$5".
        if (c == QLatin1Char('\\') || c == QLatin1Char('$'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}
