/*
 * Works out, from the text of a regular expression alone, how long its matches can be, how far an
 * attempt looks around its start and which texts a match must hold. The parser descends from
 * alternatives through sequences and repetitions to single atoms, and a group leads back to
 * alternatives. Each step returns a measure that its caller combines with the neighbouring ones.
 * The steps share one position in the pattern, so they must run in reading order. They also share
 * a failure flag, which ends the loops and turns the whole result into none.
 */
#include "core/highlighter/PatternSyntax.h"

#include <algorithm>

namespace {

bool isTerminator(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Code points above 0xFFFF are never counted as white space here.
bool isSpace(char32_t c) {
    return c <= 0xFFFF && QChar::isSpace(c);
}

// What a part of a pattern can do: the most line terminators it can take in besides those of
// the runs of white space it takes whole, how many such runs, the fewest and the most units it
// matches, the most units a look-behind in it reads back, the one text it always matches (empty
// for assertions), texts one of which each of its matches holds, and whether it matches white
// space only.
struct Measure {
    int terminators = 0;
    int minLength = 0;
    int maxLength = 0;
    int behind = 0;
    // Starts as empty text, not as none: a default measure then stands for an assertion, and
    // joining it to its neighbours leaves their text whole.
    std::optional<QString> exact = QString();
    std::optional<QStringList> required;
    int spaceRuns = 0;
    bool spaceOnly = false;
};

constexpr int unbounded = PatternSyntax::unbounded;

// Longer texts rule out more blocks; among equally long ones, fewer.
std::optional<QStringList> stronger(const std::optional<QStringList> &a, const std::optional<QStringList> &b) {
    // A missing list says nothing about the match, so the other side wins, even if it is missing
    // too.
    if (!a || !b)
        return a ? a : b;
    // A list rules out a block only if all its texts are absent, so its shortest text sets its
    // worth: {"while", "do"} counts as 2 and loses to {"for"} with 3.
    const auto shortest = [](const QStringList &texts) {
        qsizetype length = unbounded;
        for (const QString &text : texts)
            length = std::min(length, text.size());
        return length;
    };
    const qsizetype lengthA = shortest(*a);
    const qsizetype lengthB = shortest(*b);
    if (lengthA != lengthB)
        return lengthA > lengthB ? a : b;
    return a->size() <= b->size() ? a : b;
}

// What every match of a part holds, its exact text included.
std::optional<QStringList> holds(const Measure &measure) {
    // Empty exact text is left out, because every block holds it and it would rule out nothing.
    if (measure.exact && !measure.exact->isEmpty())
        return stronger(measure.required, QStringList{*measure.exact});
    return measure.required;
}

// Exact texts longer than this are only kept as requirements.
constexpr qsizetype longestExact = 256;

// A recursive descent over the pattern syntax the tables use; anything else fails the whole
// analysis, which only costs the caller its shortcut.
class Parser {
public:
    explicit Parser(const QString &pattern) : m_pattern(pattern) {}

    std::optional<PatternSyntax> run() {
        const Measure measure = alternation();
        // Stopping short of the end means a stray ")", which ends a sequence even at the top
        // level. A position beyond the end, as after a final "\c" with no letter, fails here too.
        if (m_failed || m_at != m_pattern.size())
            return std::nullopt;
        PatternSyntax syntax;
        syntax.terminators = measure.terminators;
        syntax.minLength = measure.minLength;
        syntax.maxLength = measure.maxLength;
        syntax.behind = measure.behind;
        syntax.spaceRuns = measure.spaceRuns;
        syntax.reachBounded = !m_reachUnbounded;
        // A case option anywhere in the pattern gives up all texts, including those outside the
        // group it applies to, since the flag belongs to the whole parse.
        if (!m_caseless)
            syntax.requiredTexts = holds(measure);
        // Branches may bring the same text twice, as in "(?:ab|ab)\d".
        if (syntax.requiredTexts)
            syntax.requiredTexts->removeDuplicates();
        return syntax;
    }

private:
    bool atEnd() const { return m_at >= m_pattern.size(); }
    // Gives 0 past the end, so comparisons with a syntax character need no bounds check. Loops
    // that must tell the true end from a 0 in the pattern use atEnd().
    char16_t peek(qsizetype ahead = 0) const {
        return m_at + ahead < m_pattern.size() ? m_pattern.at(m_at + ahead).unicode() : char16_t(0);
    }
    void fail() { m_failed = true; }

    Measure alternation() {
        Measure result = sequence();
        if (peek() != u'|')
            return result;
        // A match takes one branch, so it holds what that branch's matches hold.
        std::optional<QStringList> anyBranch = holds(result);
        // Limits take the larger value and the shortest length the smaller, so the result covers
        // whichever branch matches: "ab|cde" gives lengths 2 to 3 and the texts {"ab", "cde"}.
        while (!m_failed && peek() == u'|') {
            ++m_at;
            const Measure other = sequence();
            result.terminators = std::max(result.terminators, other.terminators);
            result.minLength = std::min(result.minLength, other.minLength);
            result.maxLength = std::max(result.maxLength, other.maxLength);
            result.behind = std::max(result.behind, other.behind);
            result.spaceRuns = std::max(result.spaceRuns, other.spaceRuns);
            result.spaceOnly = result.spaceOnly && other.spaceOnly;
            // Only branches that all match the same text leave an exact text.
            if (result.exact != other.exact)
                result.exact.reset();
            // One branch without a known text spoils the list for good: "foo|\d+" can match
            // without "foo", so nothing may be required.
            const std::optional<QStringList> branch = holds(other);
            if (anyBranch && branch)
                *anyBranch += *branch;
            else
                anyBranch.reset();
        }
        result.required = anyBranch;
        return result;
    }

    // Adds up the parts up to the next "|", ")" or the end. For "foo\s*bars" the texts "foo" and
    // "bars" are collected apart, as the white space between them is not exact, and the longer
    // "bars" is kept as the requirement.
    Measure sequence() {
        Measure result;
        bool empty = true;
        // Exact parts next to each other are matched as one text.
        QString joined;
        const auto endJoined = [&] {
            if (!joined.isEmpty())
                result.required = stronger(result.required, QStringList{joined});
            joined.clear();
        };
        while (!m_failed && !atEnd() && peek() != u'|' && peek() != u')') {
            // The repetition is applied to the one atom just read, so in "ab+" only "b" repeats.
            const Measure part = quantified(atom());
            // The first part alone decides at the start, because a fresh measure is not white
            // space only. An assertion among the parts makes the answer false.
            result.spaceOnly = (empty || result.spaceOnly) && part.spaceOnly;
            empty = false;
            result.spaceRuns = saturatedAdd(result.spaceRuns, part.spaceRuns);
            result.terminators = saturatedAdd(result.terminators, part.terminators);
            result.minLength = saturatedAdd(result.minLength, part.minLength);
            result.maxLength = saturatedAdd(result.maxLength, part.maxLength);
            // Each look-behind reads back from its own place, at or after the start of the
            // sequence, so the longest one counts and not their sum.
            result.behind = std::max(result.behind, part.behind);
            result.required = stronger(result.required, part.required);
            // An assertion has empty exact text and so does not break the run: "foo\bbar" still
            // joins to "foobar".
            if (part.exact && joined.size() + part.exact->size() <= longestExact) {
                joined += *part.exact;
            } else {
                endJoined();
                // The part opens a new run. If it is too long by itself, its first 256 units are
                // still held by every match.
                if (part.exact)
                    joined = part.exact->left(longestExact);
            }
            // The whole sequence stays exact only while each part is and the total fits; once
            // dropped, the exact text does not come back.
            if (result.exact && part.exact && result.exact->size() + part.exact->size() <= longestExact)
                *result.exact += *part.exact;
            else
                result.exact.reset();
        }
        endJoined();
        return result;
    }

    // Compares before adding, so the sum cannot overflow; both values must be zero or more. Adding
    // 3 to an unbounded count leaves it unbounded.
    static int saturatedAdd(int a, int b) { return a > unbounded - b ? unbounded : a + b; }
    // Zero stays zero even when repeated without limit, and testing for it first also avoids the
    // division by zero.
    static int saturatedMultiply(int a, int b) {
        return a != 0 && b > unbounded / a ? unbounded : a * b;
    }

    // The repetition after an atom, if any.
    Measure quantified(Measure measure) {
        int low = 1;
        int high = 1;
        switch (peek()) {
        case u'*': low = 0; high = unbounded; ++m_at; break;
        case u'+': low = 1; high = unbounded; ++m_at; break;
        case u'?': low = 0; high = 1; ++m_at; break;
        case u'{': {
            ++m_at;
            // A number must follow the brace, so "{,5}" fails the analysis.
            const std::optional<int> from = number();
            if (!from) {
                fail();
                return measure;
            }
            // "{3}" gives 3 to 3, "{3,}" gives 3 to unbounded, and "{3,5}" gives 3 to 5.
            low = high = *from;
            if (peek() == u',') {
                ++m_at;
                const std::optional<int> to = number();
                high = to ? *to : unbounded;
            }
            if (peek() != u'}') {
                fail();
                return measure;
            }
            ++m_at;
            break;
        }
        default: return measure;
        }
        // A lazy or possessive mark changes which match is preferred, not the bounds, so it is
        // only stepped over. A further sign, as in "a**", reaches atom() and fails there.
        if (peek() == u'?' || peek() == u'+')
            ++m_at;
        // A repetition of white space without limit takes in one run of it, whatever its lines.
        const bool takesRun = high == unbounded && measure.spaceOnly && measure.behind == 0 &&
                              (measure.terminators > 0 || measure.spaceRuns > 0);
        // ".*" keeps within a line and passes, while "[^x]*" or "(?:\s*a)*" can cross any number
        // of lines. The counts are set to 0 below for such repetitions, so this flag is what
        // remembers that the reach has no limit.
        if (high == unbounded && !takesRun && (measure.terminators > 0 || measure.behind > 0 || measure.spaceRuns > 0))
            m_reachUnbounded = true;
        // The part may be skipped altogether, so a match need not hold any of its text.
        if (low == 0) {
            measure.exact.reset();
            measure.required.reset();
        } else if (low != 1 || high != 1) {
            // The first `low` repetitions follow each other.
            if (measure.exact && !measure.exact->isEmpty() && measure.exact->size() * low <= longestExact)
                measure.required = stronger(measure.required, QStringList{measure.exact->repeated(low)});
            // "(?:ab){2}" is exactly "abab", whereas "(?:ab){2,}" merely requires "abab" and has
            // no exact text.
            if (measure.exact && low == high && measure.exact->size() * low <= longestExact)
                measure.exact = measure.exact->repeated(low);
            else
                measure.exact.reset();
        }
        // "\s*" becomes one run with no terminators of its own, "\s{2,3}" counts 3 terminators,
        // and "(?:\s*,){1,3}" counts 3 runs.
        measure.spaceRuns = takesRun ? 1 : high == unbounded ? 0 : saturatedMultiply(measure.spaceRuns, high);
        measure.terminators = high == unbounded ? 0 : saturatedMultiply(measure.terminators, high);
        // Later repetitions start no earlier than the first, so a limited repetition does not read
        // back further than a single one.
        measure.behind = high == unbounded ? 0 : measure.behind;
        measure.minLength = saturatedMultiply(measure.minLength, low);
        // Repeating something of no width without limit still matches nothing wide, so its length
        // stays 0.
        measure.maxLength = high == unbounded ? (measure.maxLength > 0 ? unbounded : 0)
                                              : saturatedMultiply(measure.maxLength, high);
        return measure;
    }

    // Gives none when no digit stands here, which is how "{2,}" is told from "{2,5}". The value is
    // held at 100000, so a long row of digits cannot overflow.
    std::optional<int> number() {
        const qsizetype start = m_at;
        int value = 0;
        while (peek() >= u'0' && peek() <= u'9') {
            value = std::min(value * 10 + (peek() - u'0'), 100000);
            ++m_at;
        }
        return m_at > start ? std::optional<int>(value) : std::nullopt;
    }

    // A code point above 0xFFFF may take two units, so its greatest length is 2, while the least
    // stays at 1 as a lower bound.
    static Measure character(char32_t c) {
        Measure measure{isTerminator(c) ? 1 : 0, 1, c > 0xFFFF ? 2 : 1, 0, QString(), std::nullopt, 0, isSpace(c)};
        // codePoint() returns one more than the last code point for values that are too large;
        // these have no text.
        if (c <= 0x10FFFF)
            measure.exact = QString::fromUcs4(&c, 1);
        else
            measure.exact.reset();
        return measure;
    }
    // One character of a set (a surrogate pair at most), or `units` of a sequence.
    static Measure anyOf(bool takesTerminators, int count = 1, int units = 2, bool spaceOnly = false) {
        // Which member of the set matches is open, so there is neither exact nor required text.
        return Measure{takesTerminators ? count : 0, 1, units, 0, std::nullopt, std::nullopt, 0, spaceOnly};
    }
    // A part whose text the syntax does not tell.
    static Measure unknown(Measure measure) {
        // The lengths and the terminator count stay; only the claims about text are withdrawn.
        measure.exact.reset();
        measure.required.reset();
        return measure;
    }

    Measure atom() {
        const char16_t c = peek();
        ++m_at;
        switch (c) {
        // The dot stops at line terminators as long as no option changes that. An inline "(?s)"
        // cannot slip by, because group() fails on the letter.
        case u'.': return anyOf(false);
        case u'^':
        case u'$': return Measure{};
        case u'[': return characterClass();
        case u'(': return group();
        case u'\\': return escape();
        case u'*':
        case u'+':
        case u'?':
        case u'{': fail(); return Measure{};
        default:
            // A surrogate pair is read as one atom, so that a repetition after it repeats both
            // units.
            if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(peek())) {
                const QChar pair[2] = {QChar(c), QChar(peek())};
                ++m_at;
                return Measure{0, 2, 2, 0, QString(pair, 2), std::nullopt};
            }
            return character(c);
        }
    }

    Measure group() {
        if (peek() != u'?') {
            // The inner measure passes out unchanged, so text runs on through the group: "a(bc)d"
            // requires "abcd".
            Measure inner = alternation();
            closeGroup();
            return inner;
        }
        ++m_at;
        const char16_t kind = peek();
        if (kind == u':' || kind == u'>') {
            ++m_at;
            Measure inner = alternation();
            closeGroup();
            return inner;
        }
        if (kind == u'=' || kind == u'!') {
            ++m_at;
            Measure inner = alternation();
            closeGroup();
            // A look-ahead has no width, but the attempt does read its terminators and runs of
            // white space, so these are kept. Its text is dropped, since it need not be part of
            // the match: "foo(?=\n)" has length 3 and one terminator.
            return Measure{inner.terminators, 0, 0, inner.behind, QString(), std::nullopt, inner.spaceRuns, false};
        }
        // The second character must be looked at as well, because a named group also begins with
        // "(?<".
        if (kind == u'<' && (peek(1) == u'=' || peek(1) == u'!')) {
            m_at += 2;
            // It reads back as far as its own text is long, whatever terminators that holds.
            const Measure inner = alternation();
            closeGroup();
            // "(?<=ab|cde)" reads back 3 units, the length of its longest branch. Its terminators
            // do not count, as they lie behind and not ahead.
            return Measure{0, 0, 0, std::max(inner.maxLength, inner.behind), QString(), std::nullopt};
        }
        if (kind == u'<') {
            // A named group.
            if (!skipPast(u'>'))
                return Measure{};
            Measure inner = alternation();
            closeGroup();
            return inner;
        }
        // Skipping ends after the ")", so closeGroup() must not be called for a comment.
        if (kind == u'#') {
            skipPast(u')');
            return Measure{};
        }
        // Option letters: only case and line anchors leave the pattern's reach as it reads;
        // case, turned either way, leaves its texts unknown.
        while (peek() == u'i' || peek() == u'm' || peek() == u'-') {
            m_caseless = m_caseless || peek() == u'i';
            ++m_at;
        }
        // Options without a body, as in "(?i)", match nothing themselves and have already passed
        // their ")".
        if (peek() == u')') {
            ++m_at;
            return Measure{};
        }
        if (peek() == u':') {
            ++m_at;
            Measure inner = alternation();
            closeGroup();
            return inner;
        }
        // Any other letter, such as "s" or "x", could change how the rest reads, so the analysis
        // gives up.
        fail();
        return Measure{};
    }

    // Moves past the next `closing`; without one the analysis fails.
    bool skipPast(char16_t closing) {
        while (!atEnd() && peek() != closing)
            ++m_at;
        if (atEnd()) {
            fail();
            return false;
        }
        ++m_at;
        return true;
    }

    void closeGroup() {
        if (peek() != u')') {
            fail();
            return;
        }
        ++m_at;
    }

    Measure escape() {
        // A lone backslash at the end of the pattern escapes nothing.
        if (atEnd()) {
            fail();
            return Measure{};
        }
        const char16_t c = peek();
        ++m_at;
        switch (c) {
        case u'b':
        case u'B':
        case u'A':
        case u'Z':
        case u'z': return Measure{};
        case u'G':
        case u'k': fail(); return Measure{};
        case u'd':
        case u'w':
        case u'S': return anyOf(false);
        // Horizontal space holds no terminators, so "\h*" stays within its line and is not counted
        // as a run.
        case u'h': return anyOf(false, 1, 2, true);
        case u's':
        case u'v': return anyOf(true, 1, 2, true);
        case u'D':
        case u'W':
        case u'H':
        case u'p':
        case u'P':
        case u'N':
            // A property or name in braces, or one letter, follows \p, \P and \N.
            if (c == u'p' || c == u'P' || c == u'N') {
                // Both "\p{L}" and "\pL" are accepted; the name is not looked up, so the set is
                // taken to include terminators.
                if (peek() != u'{')
                    ++m_at;
                else if (!skipPast(u'}'))
                    return Measure{};
            }
            return anyOf(true);
        // This may take "\r\n" as one break, which is two terminators and two units.
        case u'R': return anyOf(true, 2, 2, true);
        case u'X': return anyOf(true, 2, unbounded);
        case u'n': return character(0x0A);
        case u'r': return character(0x0D);
        case u'f': return character(0x0C);
        case u't': return character(0x09);
        case u'e': return character(0x1B);
        case u'a': return character(0x07);
        case u'c': {
            // The low five bits of the letter give the control character: "\cJ" is 0x4A & 0x1F =
            // 0x0A, a line feed, and counts as a terminator.
            const char16_t control = peek();
            ++m_at;
            return unknown(character(char32_t(control) & 0x1F));
        }
        case u'x':
        case u'u':
        case u'U':
        case u'0': {
            // A code point: it matters only whether it is a terminator, so read it generously.
            const std::optional<char32_t> value = codePoint(c);
            if (!value) {
                fail();
                return Measure{};
            }
            return unknown(character(*value));
        }
        case u'Q': {
            Measure literal;
            // Everything up to "\E", or to the end of the pattern without one, is plain text, so
            // signs such as "*" are not read as syntax.
            while (!atEnd() && !(peek() == u'\\' && peek(1) == u'E')) {
                literal.terminators += isTerminator(peek()) ? 1 : 0;
                ++literal.minLength;
                ++literal.maxLength;
                *literal.exact += QChar(peek());
                ++m_at;
            }
            if (!atEnd())
                m_at += 2;
            return literal;
        }
        default:
            if (c >= u'1' && c <= u'9') {
                fail(); // a back-reference matches text of any length
                return Measure{};
            }
            // Escaped punctuation stands for itself; a letter not named above is left unread.
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
                return unknown(character(c));
            return character(c);
        }
    }

    std::optional<char32_t> codePoint(char16_t kind) {
        auto hexDigits = [&](qsizetype count, bool braced) -> std::optional<char32_t> {
            char32_t value = 0;
            qsizetype read = 0;
            while ((braced || read < count) && !atEnd()) {
                const int digit = QChar(peek()).isDigit() ? peek() - u'0'
                                  : (peek() >= u'a' && peek() <= u'f') ? peek() - u'a' + 10
                                  : (peek() >= u'A' && peek() <= u'F') ? peek() - u'A' + 10
                                                                        : -1;
                if (digit < 0)
                    break;
                // Holds the value just past the last code point, so that any number of digits in
                // braces fits in 32 bits.
                value = std::min<char32_t>(value * 16 + char32_t(digit), 0x10FFFF + 1);
                ++read;
                ++m_at;
            }
            // Forms without braces need all their digits, so "\x4" fails, as does an empty "\x{}".
            if (read == 0 || (!braced && read != count))
                return std::nullopt;
            return value;
        };
        if (kind == u'x' && peek() == u'{') {
            ++m_at;
            const auto value = hexDigits(0, true);
            if (peek() != u'}')
                return std::nullopt;
            ++m_at;
            return value;
        }
        if (kind == u'x')
            return hexDigits(2, false);
        if (kind == u'u')
            return hexDigits(4, false);
        if (kind == u'U')
            return hexDigits(8, false);
        // Takes up to three octal digits after the "0": "\012" gives 1 * 8 + 2 = 10, a line feed.
        char32_t octal = 0;
        for (int digits = 0; digits < 3 && peek() >= u'0' && peek() <= u'7'; ++digits, ++m_at)
            octal = octal * 8 + char32_t(peek() - u'0');
        return octal;
    }

    // A set in brackets: one character, which may be a terminator unless plainly not, and is
    // white space when every member plainly is.
    Measure characterClass() {
        bool mayTakeTerminators = false;
        bool spaceOnly = true;
        if (peek() == u'^') {
            // A negated set is taken to match terminators even if it names them, so "[^\n]*" makes
            // the reach unbounded.
            mayTakeTerminators = true;
            spaceOnly = false;
            ++m_at;
        }
        int depth = 1;
        // A "]" that comes first, also right after "^", is a member and does not close the set.
        bool first = true;
        char16_t previous = 0;
        while (!atEnd() && depth > 0) {
            const char16_t c = peek();
            ++m_at;
            if (c == u'\\') {
                const char16_t escaped = peek();
                ++m_at;
                // Escapes of punctuation stand for themselves; others name sets or code points.
                if ((escaped >= u'a' && escaped <= u'z') || (escaped >= u'A' && escaped <= u'Z') ||
                    (escaped >= u'0' && escaped <= u'9'))
                    mayTakeTerminators = mayTakeTerminators || !(escaped == u'd' || escaped == u'w' ||
                                                                 escaped == u'S' || escaped == u'h' ||
                                                                 escaped == u't');
                // Together with plain spaces these keep the set white space only, so "[ \t\n]*" is
                // counted as one run just like "\s*".
                const bool spaces = escaped == u's' || escaped == u'h' || escaped == u'v' || escaped == u't' ||
                                    escaped == u'n' || escaped == u'r' || escaped == u'f';
                spaceOnly = spaceOnly && (spaces || (!QChar::isLetterOrNumber(escaped) && isSpace(escaped)));
                previous = escaped;
            } else if (c == u'[') {
                // A nested set or a name such as "[:alpha:]" is not examined but taken to match
                // terminators; the depth finds the bracket that closes the outer set.
                ++depth;
                mayTakeTerminators = true;
                spaceOnly = false;
            } else if (c == u']' && !first) {
                --depth;
            } else if (c == u'-' && previous != 0 && peek() != u']') {
                // A range; one whose end is escaped is taken to span a terminator.
                const char16_t to = peek();
                // Tests whether the range meets the given span. From space (0x20) to "~" (0x7E) it
                // meets none, while from space to U+00FF it takes in 0x85.
                const auto spans = [&](char32_t low, char32_t high) { return previous <= high && to >= low; };
                mayTakeTerminators = mayTakeTerminators || to == u'\\' || spans(0x0A, 0x0D) || spans(0x85, 0x85) ||
                                     spans(0x2028, 0x2029);
                spaceOnly = false;
                previous = 0;
                // The end of the range has not been consumed, so the next turn reads it as a
                // member of its own.
                continue;
            } else {
                mayTakeTerminators = mayTakeTerminators || isTerminator(c);
                spaceOnly = spaceOnly && isSpace(c);
                previous = c;
            }
            first = false;
        }
        // The pattern ended inside the set.
        if (depth > 0)
            fail();
        return anyOf(mayTakeTerminators, 1, 2, spaceOnly);
    }

    // Held by reference, so the pattern must outlive the parser; read() makes and runs the parser
    // within one expression.
    const QString &m_pattern;
    qsizetype m_at = 0;
    bool m_failed = false;
    bool m_reachUnbounded = false;
    bool m_caseless = false;
};

} // namespace

std::optional<PatternSyntax> PatternSyntax::read(const QString &pattern) {
    return Parser(pattern).run();
}
