/*
 * Builds the regular expressions for tags, front matter, inline images and code spans, and finds
 * the code span that touches a given range. Each pattern is assembled from separate lines and
 * compiled with the option that allows whitespace and comments inside it. Patterns and compiled
 * expressions are function-local statics, made on first use and then shared.
 */
#include "core/QRParser.h"

#include "core/AttributedString.h"

#include <QStringList>

namespace {

using Option = RegularExpression::Option;

// The line end is part of the syntax: it closes a # comment. Joined by spaces, the first comment
// would swallow the rest of the pattern.
QString joinLines(const QStringList &lines, const QString &separator = QStringLiteral("\n")) {
    return lines.join(separator);
}

}

const QString &QRParser::tagsPattern() {
    // The look-behind lets a tag follow whitespace or an opening paren, but not a paren that comes
    // right after "]": in "[a](#top)" the hash belongs to a link target. Group 1 is the name
    // without its hash.
    static const QString pattern = joinLines({
        QStringLiteral(R"re(    (?<=\A|\s|[^\]]\())re"),
        QStringLiteral(R"re(    \#()re"),
        QStringLiteral(R"re(        [^)re"),
        QStringLiteral(R"re(            \s          # no whitespace)re"),
        QStringLiteral(R"re(            \#          # no hashes)re"),
        QStringLiteral(R"re(            \+          # no plus sign)re"),
        QStringLiteral(R"re(            ,?!"`';:\.  # no punctuation )re"),
        QStringLiteral(R"re(            \\          # no backslash)re"),
        QStringLiteral(R"re(            (){}\[\]    # no bracket pairs)re"),
        QStringLiteral(R"re(        ]+)re"),
        QStringLiteral(R"re(    ))re"),
    });
    return pattern;
}

const InlineTagsRegex &QRParser::tagsInlineRegex() {
    static const InlineTagsRegex regex(tagsPattern(), Option::allowCommentsAndWhitespace | Option::anchorsMatchLines);
    return regex;
}

const QString &QRParser::yamlBlockPattern() {
    // The (?!\n) after each line end forbids empty lines inside the block. "---", "title: A",
    // "---" on three lines match; with an empty line after the title they don't.
    static const QString pattern = joinLines({
        QStringLiteral(R"re((?<=\n|\A))re"),
        QStringLiteral(R"re((^---(([^\n]*?)\n(?!\n))+---))re"),
        QStringLiteral(R"re((?:\n|\Z))re"),
    });
    return pattern;
}

const QRParserRegex &QRParser::yamlBlockRegex() {
    // Without the multi-line option "^" holds only at the range start: front matter must open the text.
    static const QRParserRegex regex(yamlBlockPattern(),
                                     Option::allowCommentsAndWhitespace | Option::dotMatchesLineSeparators);
    return regex;
}

const QString &QRParser::imageInlinePattern() {
    // The back-reference \5 must find the quote character in group 5, so a capturing group added
    // before it shifts the number. The nested parens pattern inserted for the href adds none of
    // its own.
    static const QString pattern = joinLines({
        QStringLiteral(R"re((                     # wrap whole match in $1)re"),
        QStringLiteral(R"re(  !\[)re"),
        QStringLiteral(R"re(      ([^\[\]]*?)           # alt text = $2)re"),
        QStringLiteral(R"re(  \])re"),
        QStringLiteral(R"re(  \s?                # one optional whitespace character)re"),
        QStringLiteral(R"re(  \(                 # literal paren)re"),
        QStringLiteral(R"re(      \p{Z}*)re"),
        QStringLiteral(R"re(      ()re") + getNestedParensPattern() + QStringLiteral(R"re()    # href = $3)re"),
        QStringLiteral(R"re(      \p{Z}*)re"),
        QStringLiteral(R"re(      (               # $4)re"),
        QStringLiteral(R"re(      (['"])         # quote char = $5)re"),
        QStringLiteral(R"re(      (.*?)           # title = $6)re"),
        QStringLiteral(R"re(      \5             # matching quote)re"),
        QStringLiteral(R"re(      \p{Z}*)re"),
        QStringLiteral(R"re(      )?              # title is optional)re"),
        QStringLiteral(R"re(  \))re"),
        QStringLiteral(R"re())re"),
    });
    return pattern;
}

const QRParserRegex &QRParser::imageInlineRegex() {
    // The dot matches line ends here, so a title may run over several lines.
    static const QRParserRegex regex(imageInlinePattern(),
                                     Option::allowCommentsAndWhitespace | Option::dotMatchesLineSeparators);
    return regex;
}

const QString &QRParser::codeSpanPattern() {
    // The closing run must be exactly as long as the opening one, which lets shorter runs stand
    // inside: in "``a ` b``" the opening run is two backticks and group 2 is "a ` b".
    static const QString pattern = joinLines({
        QStringLiteral(R"re((?<![\\`])   # Character before opening ` can't be a backslash or backtick)re"),
        QStringLiteral(R"re((`+)           # $1 = Opening run of `)re"),
        QStringLiteral(R"re((?!`)          # and no more backticks -- match the full run)re"),
        QStringLiteral(R"re((.+?)          # $2 = The code block)re"),
        QStringLiteral(R"re((?<!`))re"),
        QStringLiteral(R"re(\1)re"),
        QStringLiteral(R"re((?!`))re"),
    });
    return pattern;
}

QString QRParser::repeatString(const QString &text, int count) {
    return count > 0 ? text.repeated(count) : QString();
}

// Regular expressions can't count parens, so nesting is written out to a fixed depth: six opening
// levels, then six closings. An href such as "a(b)c" is thus taken whole instead of ending at the
// first closing paren. The atomic groups keep a failed match from retrying every way to split the
// text.
const QString &QRParser::getNestedParensPattern() {
    static const QString pattern = [] {
        const QString level = joinLines({
            QStringLiteral(R"re((?>            # Atomic matching)re"),
            QStringLiteral(R"re([^()\s]+      # Anything other than parens or whitespace)re"),
            QStringLiteral(R"re(|)re"),
            QStringLiteral(R"re(\()re"),
        });
        // Copies follow each other without a line end, so the last line of a level must not carry
        // a # comment.
        return repeatString(level, 6) + repeatString(QStringLiteral(R"re( \))*)re"), 6);
    }();
    return pattern;
}

// Returns the whole code span, backticks included, that overlaps the range, or nothing. Only the
// paragraph around the range is searched, so a span running over several paragraphs is not seen
// whole. A paragraph without a backtick returns before any matching.
std::optional<TextRange> QRParser::getSpanCodeBlockRange(const AttributedString &content, TextRange range) {
    const TextRange paragraph = content.paragraphRange(range);
    if (!QStringView(content.string()).mid(paragraph.location, paragraph.length).contains(u'`'))
        return std::nullopt;

    // Compiled once rather than per call: the same expression, without the cost on every tag.
    static const QRParserRegex codeSpan(codeSpanPattern(),
                                        Option::allowCommentsAndWhitespace | Option::dotMatchesLineSeparators);
    std::optional<TextRange> result;
    codeSpan.matches(content.string(), paragraph, [&](const RegexMatch &match) {
        // A later match overwrites an earlier one, so a range touching two spans yields the last
        // one reported.
        if (match.range().intersects(range))
            result = match.range();
    });
    return result;
}
