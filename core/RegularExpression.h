#pragma once

#include "core/RegexMatch.h"
#include "core/TextRange.h"

#include <QFlags>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A compiled ICU regular expression that searches a QString's UTF-16 buffer in place.
// The pattern is compiled once, in the constructor; copies share it and may be used from
// several threads at once (each search makes its own matcher). A pattern that fails to
// compile is logged and then matches nothing.
class RegularExpression {
public:
    enum class Option {
        caseInsensitive = 1 << 0,
        allowCommentsAndWhitespace = 1 << 1,
        ignoreMetacharacters = 1 << 2,
        dotMatchesLineSeparators = 1 << 3,
        anchorsMatchLines = 1 << 4,
        useUnixLineSeparators = 1 << 5,
        useUnicodeWordBoundaries = 1 << 6,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // By default the search range acts as the whole text: look-arounds and \b see nothing
    // outside it, and ^, $, \A, \Z match at its ends.
    enum class MatchingOption {
        // Matches must start at the range start; each further match where the previous ended.
        anchored = 1 << 0,
        // Look-arounds and \b see the text outside the range.
        withTransparentBounds = 1 << 1,
        // ^ and $ do not match at the range ends (unless the text ends there). ICU's region
        // bounds then apply, under which look-behind can see the text before the range.
        withoutAnchoringBounds = 1 << 2,
    };
    Q_DECLARE_FLAGS(MatchingOptions, MatchingOption)

    // How a search over a range ended.
    enum class MatchStatus {
        completed,  // every match was seen
        stopped,    // the callback asked to stop
        timedOut,   // one match step ran past the time limit; later matches are not seen
        failed,     // the engine gave up (backtracking memory limit or another engine error)
    };

    using MatchCallback = std::function<void(const RegexMatch &match, bool &stop)>;

    // Time limit of one match step, in ICU's time-limit units (each on the order of a
    // fraction of a millisecond); about a quarter of a second here.
    static constexpr int defaultTimeLimit = 1000;
    // Memory for the engine's backtracking, in bytes; deeper patterns fail instead.
    static constexpr int backtrackLimit = 32 * 1024 * 1024;

    // Whether a pattern that fails to compile is logged; a few callers must stay silent.
    enum class ErrorReporting { log, silent };

    RegularExpression() = default;
    explicit RegularExpression(const QString &pattern, Options options = {},
                               ErrorReporting reporting = ErrorReporting::log);

    QString pattern() const { return m_pattern; }
    Options options() const { return m_options; }
    bool isValid() const { return m_compiled != nullptr; }
    int numberOfCaptureGroups() const;

    int timeLimit() const { return m_timeLimit; }
    // 0 means no limit. Set it before the expression is shared between threads.
    void setTimeLimit(int units) { m_timeLimit = units; }

    // Ranges that lie partly outside the text are cut to it; a range with a negative
    // location or length matches nothing.
    std::optional<RegexMatch> firstMatch(const QString &text, TextRange range,
                                         MatchingOptions options = {}) const;
    QList<RegexMatch> matches(const QString &text, TextRange range, MatchingOptions options = {}) const;
    qsizetype numberOfMatches(const QString &text, TextRange range, MatchingOptions options = {}) const;
    // Calls back once per match, in text order. An empty match is followed by a search one
    // character further on, so no match is reported twice.
    MatchStatus enumerateMatches(const QString &text, TextRange range, MatchingOptions options,
                                 const MatchCallback &callback) const;
    MatchStatus enumerateMatches(const QString &text, TextRange range, const MatchCallback &callback) const {
        return enumerateMatches(text, range, {}, callback);
    }

    // The text with every match inside the range replaced by the template, where "$0" is the
    // whole match, "$n" group n (digits are taken while they name an existing group) and a
    // backslash makes the next character literal. Text outside the range is kept. A search
    // that ends early replaces only the matches seen; `status` tells how it ended.
    QString stringByReplacingMatches(const QString &text, TextRange range, const QString &templ,
                                     MatchingOptions options = {}, MatchStatus *status = nullptr) const;

    // Searches one text again and again with one engine, set up on the first search and reset
    // on the range of each next one: a pass of many searches over a text pays the set-up once.
    // Each search follows the same rules as the expression's own. Belongs to one thread; keeps
    // the compiled pattern alive itself.
    class Searcher {
    public:
        Searcher(const RegularExpression &expression, const QString &text);
        ~Searcher();
        Searcher(const Searcher &) = delete;
        Searcher &operator=(const Searcher &) = delete;

        // Searches another text from now on, with the same engine; an empty one lets the last
        // text go.
        void setText(const QString &text) { m_text = text; }
        // Made for this expression (or a copy of it with the same time limit).
        bool searches(const RegularExpression &expression) const {
            return m_compiled == expression.m_compiled && m_timeLimit == expression.m_timeLimit;
        }

        MatchStatus enumerateMatches(TextRange range, MatchingOptions options, const MatchCallback &callback);
        std::optional<RegexMatch> firstMatch(TextRange range, MatchingOptions options = {});
        // The whole first match only, with the default options.
        std::optional<TextRange> firstRange(TextRange range);

    private:
        struct Engine;
        // Calls `found` with each match's whole range until it answers false.
        template <typename Found>
        MatchStatus search(TextRange range, MatchingOptions options, Found found);

        std::shared_ptr<const icu::RegexPattern> m_compiled;
        int m_timeLimit = defaultTimeLimit;
        // A shared copy: if the caller changes its string meanwhile, ours keeps the buffer alive.
        QString m_text;
        std::unique_ptr<Engine> m_engine;
    };

    // The pattern that matches the text literally.
    static QString escapedPattern(const QString &text);
    // The template that inserts the text literally.
    static QString escapedTemplate(const QString &text);

private:
    QString m_pattern;
    Options m_options;
    int m_timeLimit = defaultTimeLimit;
    std::shared_ptr<const icu::RegexPattern> m_compiled;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RegularExpression::Options)
Q_DECLARE_OPERATORS_FOR_FLAGS(RegularExpression::MatchingOptions)
