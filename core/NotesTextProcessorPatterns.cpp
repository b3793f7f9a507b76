/*
 * Supplies the regular expressions for markdown syntax, links, rule lines and account labels.
 * Longer patterns are assembled from pieces by a text accessor, and a regex accessor compiles the
 * text with its options; both keep the result in a local static, so each is made once, on first
 * call, even with several threads. Pattern and options belong together: under the comments option
 * a bare space is dropped and a bare # hides the rest of its line, so literal ones are escaped.
 * Callers depend on group numbers, so adding a capturing group shifts those after it.
 */
#include "core/NotesTextProcessor.h"

#include <QStringList>

// The pattern texts are kept exactly as written, comments and line breaks included: under the
// comments option those carry no meaning, but other code compares and reuses the texts.

namespace {

using Option = RegularExpression::Option;
constexpr RegularExpression::Options comments = Option::allowCommentsAndWhitespace;
constexpr RegularExpression::Options multiLine = Option::anchorsMatchLines;
constexpr RegularExpression::Options dotAll = Option::dotMatchesLineSeparators;

// Atomic levels nested six deep; the innermost level admits only an empty pair.
QString nested(const QStringList &level, const QString &closing) {
    // All openings come first, then as many closings, so the two counts must stay equal. For
    // brackets, "a[b]c" takes "a", enters the second level for "b", and returns to the first for
    // "c". The last piece of a level may not end in a comment, as the next level or the closings
    // follow on the same line.
    return level.join(QStringLiteral("\n")).repeated(6) + closing.repeated(6);
}

}

const QString &NotesTextProcessor::getNestedBracketsPattern() {
    static const QString pattern = nested(
        {
            QStringLiteral(R"re((?>             # Atomic matching)re"),
            QStringLiteral(R"re([^\[\]]+      # Anything other than brackets)re"),
            QStringLiteral(R"re(|)re"),
            QStringLiteral(R"re(\[)re"),
        },
        QStringLiteral(R"re( \])*)re"));
    return pattern;
}

// Unlike the bracket version this also stops at whitespace, which leaves a quoted title after the
// address to the link pattern. "f(1).png" passes whole, its pair taken by the second level.
const QString &NotesTextProcessor::getNestedParensPattern() {
    static const QString pattern = nested(
        {
            QStringLiteral(R"re((?>            # Atomic matching)re"),
            QStringLiteral(R"re([^()\s]+      # Anything other than parens or whitespace)re"),
            QStringLiteral(R"re(|)re"),
            QStringLiteral(R"re(\()re"),
        },
        QStringLiteral(R"re( \))*)re"));
    return pattern;
}

// At least two equals signs are needed: "Title" over "==" gives group 1 "Title" and group 2 "==",
// while a single "=" is no underline. Dashes are not accepted here, though setextUnderlinePattern
// takes them.
const QString &NotesTextProcessor::headerSetextPattern() {
    static const QString pattern = QStringList{
        QString(QStringLiteral(R"re(^(.+?))re")),
        QString(QStringLiteral(R"re(\p{Z}*)re")),
        QString(QStringLiteral(R"re(\n)re")),
        QString(QStringLiteral(R"re((==+))re")),
        QString(QStringLiteral(R"re(\p{Z}*)re")),
        QString(QStringLiteral(R"re(\n|\Z)re")),
    }.join(QStringLiteral("\n"));
    return pattern;
}

const QString &NotesTextProcessor::setextUnderlinePattern() {
    static const QString pattern = QStringList{
        QString(QStringLiteral(R"re((==+|--+)     # $1 = string of ='s or -'s)re")),
        QString(QStringLiteral(R"re(\p{Z}*$)re")),
    }.join(QStringLiteral("\n"));
    return pattern;
}

// In "## Title ##" group 1 is "## " with its space, and the lazy group 2 stops at "Title" because
// the blanks and closing hashes can be matched after it. The lookahead leaves the newline outside
// the match.
const QString &NotesTextProcessor::headerAtxPattern() {
    static const QString pattern = QStringList{
        QString(QStringLiteral(R"re(^(\#{1,6}\  )  # $1 = string of #'s)re")),
        QString(QStringLiteral(R"re(\p{Z}*)re")),
        QString(QStringLiteral(R"re((.+?)        # $2 = Header text)re")),
        QString(QStringLiteral(R"re(\p{Z}*)re")),
        QString(QStringLiteral(R"re(\#*         # optional closing #'s (not counted))re")),
        QString(QStringLiteral(R"re((?=\n|\Z))re")),
    }.join(QStringLiteral("\n"));
    return pattern;
}

const QString &NotesTextProcessor::headersAtxOpeningPattern() {
    static const QString pattern = QStringLiteral(R"re(^(\#{1,6}\ ))re");
    return pattern;
}

// Something from the first class must stand before the hashes, so a heading ending in "C#" has no
// closing sequence.
const QString &NotesTextProcessor::headersAtxClosingPattern() {
    static const QString pattern = QStringLiteral(R"re([\t ]+\#+[\t ]*(?=\n|\z))re");
    return pattern;
}

// Joined without separators: the first comment runs to the end, so only the identifier part is in force.
const QString &NotesTextProcessor::referenceLinkPattern() {
    // On "[id]: address" the match is just "[id]:", with "id" as group 1; groups 2 and 3 do not
    // exist. Joining with line breaks would bring the later pieces into force and change what
    // matches.
    static const QString pattern = QStringList{
        QString(QStringLiteral(R"re(^\p{Z}{0,3}\[([^\[\]]+)\]:  # id = $1)re")),
        QString(QStringLiteral(R"re(  \p{Z}*)re")),
        QString(QStringLiteral(R"re(  \n?                   # maybe *one* newline)re")),
        QString(QStringLiteral(R"re(  \p{Z}*)re")),
        QString(QStringLiteral(R"re(<?(\S+?)>?              # url = $2)re")),
        QString(QStringLiteral(R"re(  \p{Z}*)re")),
        QString(QStringLiteral(R"re(  \n?                   # maybe one newline)re")),
        QString(QStringLiteral(R"re(  \p{Z}*)re")),
        QString(QStringLiteral(R"re((?:)re")),
        QString(QStringLiteral(R"re(    (?<=\s)             # lookbehind for whitespace)re")),
        QString(QStringLiteral(R"re(    ["(])re")),
        QString(QStringLiteral(R"re(    (.+?)                # title = $3)re")),
        QString(QStringLiteral(R"re(    [")])re")),
        QString(QStringLiteral(R"re(    \p{Z}*)re")),
        QString(QStringLiteral(R"re()?                       # title is optional)re")),
        QString(QStringLiteral(R"re((?:\n|\Z))re")),
    }.join(QString());
    return pattern;
}

const QString &NotesTextProcessor::opneningSquarePattern() {
    static const QString pattern = QStringLiteral(R"re((\[))re");
    return pattern;
}

const QString &NotesTextProcessor::closingSquarePattern() {
    static const QString pattern = QStringLiteral(R"re(\])re");
    return pattern;
}

// Lazy, so it ends at the first closing bracket: "[a]b]" gives "a".
const QString &NotesTextProcessor::coupleSquarePattern() {
    static const QString pattern = QStringLiteral(R"re(\[(.*?)\])re");
    return pattern;
}

// Both repeats are greedy. The match starts ahead of the bracket, settles on the last "](" of the
// line, and group 1 runs to the last parenthesis: "[a](b(c))" gives "b(c)", and "[a](b) [c](d)"
// gives "d".
const QString &NotesTextProcessor::coupleRoundPattern() {
    static const QString pattern = QStringLiteral(R"re(.*(?:\])\((.+)\))re");
    return pattern;
}

// The nested patterns use only non-capturing groups, so they leave the numbering and the \5 back
// reference intact. For [a](b "c") group 2 is a, 3 is b, 4 is the quoted title, 5 the quote
// character and 6 is c.
const QString &NotesTextProcessor::anchorInlinePattern() {
    static const QString pattern = QStringList{
        QString(QStringLiteral(R"re((                           # wrap whole match in $1)re")),
        QString(QStringLiteral(R"re(    \[)re")),
        QString(QStringLiteral(R"re(        ()re") + getNestedBracketsPattern() + QStringLiteral(R"re()   # link text = $2)re")),
        QString(QStringLiteral(R"re(    \])re")),
        QString(QStringLiteral(R"re(    \(                     # literal paren)re")),
        QString(QStringLiteral(R"re(        \p{Z}*)re")),
        QString(QStringLiteral(R"re(        ()re") + getNestedParensPattern() + QStringLiteral(R"re()   # href = $3)re")),
        QString(QStringLiteral(R"re(        \p{Z}*)re")),
        QString(QStringLiteral(R"re(        (                   # $4)re")),
        QString(QStringLiteral(R"re(        (['"])           # quote char = $5)re")),
        QString(QStringLiteral(R"re(        (.*?)               # title = $6)re")),
        QString(QStringLiteral(R"re(        \5                 # matching quote)re")),
        QString(QStringLiteral(R"re(        \p{Z}*                # ignore any spaces between closing quote and ))re")),
        QString(QStringLiteral(R"re(        )?                  # title is optional)re")),
        QString(QStringLiteral(R"re(    \))re")),
        QString(QStringLiteral(R"re())re")),
    }.join(QStringLiteral("\n"));
    return pattern;
}

// The address lands in group 3 when written in angle brackets, as in [a](<b c>), and in group 4
// otherwise, so a reader has to try both. The extra group moves the title to 7 and the back
// reference to \6, one higher than in anchorInlinePattern.
const QString &NotesTextProcessor::anchorInlineGFMPattern() {
    static const QString pattern = QStringList{
        QString(QStringLiteral(R"re((                           # wrap whole match in $1)re")),
        QString(QStringLiteral(R"re(    \[)re")),
        QString(QStringLiteral(R"re(        ()re") + getNestedBracketsPattern() + QStringLiteral(R"re()   # link text = $2)re")),
        QString(QStringLiteral(R"re(    \])re")),
        QString(QStringLiteral(R"re(    \(                     # literal paren)re")),
        QString(QStringLiteral(R"re(        \p{Z}*)re")),
        QString(QStringLiteral(R"re(        (?:                 # URL group (non-capturing))re")),
        QString(QStringLiteral(R"re(            <               # opening angle bracket)re")),
        QString(QStringLiteral(R"re(            ([^>]+)         # href with spaces = $3)re")),
        QString(QStringLiteral(R"re(            >               # closing angle bracket)re")),
        QString(QStringLiteral(R"re(        |                   # OR)re")),
        QString(QStringLiteral(R"re(            ()re") + getNestedParensPattern() + QStringLiteral(R"re()   # regular href = $4)re")),
        QString(QStringLiteral(R"re(        ))re")),
        QString(QStringLiteral(R"re(        \p{Z}*)re")),
        QString(QStringLiteral(R"re(        (                   # $5)re")),
        QString(QStringLiteral(R"re(        (['"])           # quote char = $6)re")),
        QString(QStringLiteral(R"re(        (.*?)               # title = $7)re")),
        QString(QStringLiteral(R"re(        \6                 # matching quote)re")),
        QString(QStringLiteral(R"re(        \p{Z}*                # ignore any spaces between closing quote and ))re")),
        QString(QStringLiteral(R"re(        )?                  # title is optional)re")),
        QString(QStringLiteral(R"re(    \))re")),
        QString(QStringLiteral(R"re())re")),
    }.join(QStringLiteral("\n"));
    return pattern;
}

// The closing run must be exactly as long as the opening one, which the back reference and the
// backtick checks on both sides ensure. A span opened by two backticks can therefore contain a
// single one.
const QString &NotesTextProcessor::codeSpanPattern() {
    static const QString pattern = QStringList{
        QString(QStringLiteral(R"re((?<![\\`])   # Character before opening ` can't be a backslash or backtick)re")),
        QString(QStringLiteral(R"re((`+)           # $1 = Opening run of `)re")),
        QString(QStringLiteral(R"re((?!`)          # and no more backticks -- match the full run)re")),
        QString(QStringLiteral(R"re((.+?)          # $2 = The code block)re")),
        QString(QStringLiteral(R"re((?<!`))re")),
        QString(QStringLiteral(R"re(\1)re")),
        QString(QStringLiteral(R"re((?!`))re")),
    }.join(QStringLiteral("\n"));
    return pattern;
}

// Lines without their own ">" still belong to the quote until a blank line: in "> a", "b", blank,
// "c" the match covers the first three lines. The outer repeat joins quotes parted only by blank
// lines. Group 3 keeps just the last continuation line.
const QString &NotesTextProcessor::blockQuotePattern() {
    static const QString pattern = QStringList{
        QString(QStringLiteral(R"re((                           # Wrap whole match in $1)re")),
        QString(QStringLiteral(R"re(    ()re")),
        QString(QStringLiteral(R"re(    ^\p{Z}*>\p{Z}?              # '>' at the start of a line)re")),
        QString(QStringLiteral(R"re(        .+(?:\n|\Z)               # rest of the first line)re")),
        QString(QStringLiteral(R"re(    (.+(?:\n|\Z))*                # subsequent consecutive lines)re")),
        QString(QStringLiteral(R"re(    (?:\n|\Z)*                    # blanks)re")),
        QString(QStringLiteral(R"re(    )+)re")),
        QString(QStringLiteral(R"re())re")),
    }.join(QStringLiteral("\n"));
    return pattern;
}

// The separator after ">" is required here but optional in blockQuotePattern, so ">a" is a quote
// without an opening match.
const QString &NotesTextProcessor::blockQuoteOpeningPattern() {
    static const QString pattern = QStringLiteral(R"re((^\p{Z}*>\p{Z}))re");
    return pattern;
}

// Group 1 is the address without "mailto:". The domain must contain a dot, and its letters are
// lower case, since autolinkEmailRegex does not ignore case.
const QString &NotesTextProcessor::autolinkEmailPattern() {
    static const QString pattern = QStringList{
        QString(QStringLiteral(R"re((?:mailto:)?)re")),
        QString(QStringLiteral(R"re(()re")),
        QString(QStringLiteral(R"re(  [-.\w]+)re")),
        QString(QStringLiteral(R"re(  \@)re")),
        QString(QStringLiteral(R"re(  [-a-z0-9]+(\.[-a-z0-9]+)*\.[a-z]+)re")),
        QString(QStringLiteral(R"re())re")),
    }.join(QStringLiteral("\n"));
    return pattern;
}

const MarklightRegex &NotesTextProcessor::headersSetextRegex() {
    static const MarklightRegex regex(headerSetextPattern(), comments | multiLine);
    return regex;
}

const MarklightRegex &NotesTextProcessor::headersSetextUnderlineRegex() {
    // Without the multi-line option $ does not match at line ends inside the text.
    static const MarklightRegex regex(setextUnderlinePattern(), comments);
    return regex;
}

const MarklightRegex &NotesTextProcessor::headersAtxRegex() {
    static const MarklightRegex regex(headerAtxPattern(), comments | multiLine);
    return regex;
}

const MarklightRegex &NotesTextProcessor::headersAtxOpeningRegex() {
    static const MarklightRegex regex(headersAtxOpeningPattern(), comments | multiLine);
    return regex;
}

const MarklightRegex &NotesTextProcessor::headersAtxClosingRegex() {
    static const MarklightRegex regex(headersAtxClosingPattern(), comments | multiLine);
    return regex;
}

const MarklightRegex &NotesTextProcessor::referenceLinkRegex() {
    static const MarklightRegex regex(referenceLinkPattern(), comments | multiLine);
    return regex;
}

// A tab is not in \p{Z}, hence the separate alternative for indentation. In "  12. x" the match is
// "  12. " and group 1 is "12."; a marker with no separator after it is not a list item.
const MarklightRegex &NotesTextProcessor::listRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re(^(?:\p{Z}|\t)*((?:[*+-]|\d+[.]))\p{Z}+)re"), comments | multiLine);
    return regex;
}

// Neither anchored nor followed by a required space, so it would also find the hyphen in "a-b"; it
// suits only text already known to be a list item.
const MarklightRegex &NotesTextProcessor::listOpeningRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re((?:\p{Z}|\t)*(?:[*+-]|[0-9-]+[.]))re"), comments);
    return regex;
}

const MarklightRegex &NotesTextProcessor::openingSquareRegex() {
    static const MarklightRegex regex(opneningSquarePattern(), comments);
    return regex;
}

const MarklightRegex &NotesTextProcessor::closingSquareRegex() {
    static const MarklightRegex regex(closingSquarePattern(), comments);
    return regex;
}

const MarklightRegex &NotesTextProcessor::coupleSquareRegex() {
    static const MarklightRegex regex(coupleSquarePattern(), RegularExpression::Options());
    return regex;
}

const MarklightRegex &NotesTextProcessor::coupleRoundRegex() {
    static const MarklightRegex regex(coupleRoundPattern(), RegularExpression::Options());
    return regex;
}

const MarklightRegex &NotesTextProcessor::anchorInlineRegex() {
    // The title holds the pattern's only dot, so dotAll serves to let a title run over several
    // lines.
    static const MarklightRegex regex(anchorInlinePattern(), comments | dotAll);
    return regex;
}

const MarklightRegex &NotesTextProcessor::anchorInlineGFMRegex() {
    static const MarklightRegex regex(anchorInlineGFMPattern(), comments | dotAll);
    return regex;
}

// For "- [x] done" group 1 is the box with its trailing space, 6 characters, and group 2 the box
// alone, 5. A capital X is not accepted.
const MarklightRegex &NotesTextProcessor::allTodoInlineRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re(((-\ \[(?:\ |x)\])\ ))re"), comments | multiLine);
    return regex;
}

const MarklightRegex &NotesTextProcessor::codeSpanRegex() {
    static const MarklightRegex regex(codeSpanPattern(), comments | dotAll);
    return regex;
}

const MarklightRegex &NotesTextProcessor::blockQuoteRegex() {
    static const MarklightRegex regex(blockQuotePattern(), comments | multiLine);
    return regex;
}

const MarklightRegex &NotesTextProcessor::blockQuoteOpeningRegex() {
    static const MarklightRegex regex(blockQuoteOpeningPattern(), multiLine);
    return regex;
}

// The bracket class after the lazy part lets a name end in brackets: "[[a[1]]]" gives "a[1]" as
// group 2, not "a[1".
const MarklightRegex &NotesTextProcessor::appUrlRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re((\[\[)(.+?[\[\]]*)(\]\]))re"), multiLine);
    return regex;
}

// Group 1 is the character before the marker and is part of the match, so the bold text itself
// starts later; group 2 is the marker character and group 3 the text. The marker may not repeat
// the character before it. At a line start group 1 is empty and (?!\1) cannot succeed, which is
// why (?=^) is offered as well.
const MarklightRegex &NotesTextProcessor::strictBoldRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re((^|[\W_])(?:(?!\1)|(?=^))(\*|_)\2(?=\S)(.*?\S)\2\2(?!\2)(?=[\W_]|$))re"), multiLine);
    return regex;
}

// Accepts only asterisks, but also inside words. The trailing class lets nested emphasis close
// first: "**a *b***" gives "a *b*" as group 2. The spaces are layout, and would have to occur in
// the text if the comments option were dropped.
const MarklightRegex &NotesTextProcessor::boldRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re((\*\*) (?=\S) (.+?[*_]*) (?<=\S) \1)re"), comments | multiLine);
    return regex;
}

const MarklightRegex &NotesTextProcessor::strikeRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re((\~\~) (?=\S) (.+?[~]*) (?<=\S) \1)re"), comments | multiLine);
    return regex;
}

// Groups are numbered as in strictBoldRegex. Before its last character the text may not contain
// the marker, and the marker may not be doubled, so "**b**" gives no match.
const MarklightRegex &NotesTextProcessor::strictItalicRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re((^|[\W_])(?:(?!\1)|(?=^))(\*|_)(?=\S)((?:(?!\2).)*?\S)\2(?!\2)(?=[\W_]|$))re"), multiLine);
    return regex;
}

// Does not look at the neighbouring characters, so "a*b*c" matches with "b" as group 2.
const MarklightRegex &NotesTextProcessor::italicRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re((\*) (?=\S) (.+?) (?<=\S) \1)re"), comments | multiLine);
    return regex;
}

// Group 1 includes opening parentheses before the scheme, and group 2 is the scheme. The two code
// point ranges hold CJK punctuation and full-width forms, so an address directly followed by an
// ideographic full stop ends before it.
const MarklightRegex &NotesTextProcessor::autolinkRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re(([\(]*(https?|sftp|file|ftp):[^`'">\s\*\u3000-\u303F\uFF00-\uFFEF]+))re"), comments | dotAll);
    return regex;
}

const MarklightRegex &NotesTextProcessor::autolinkPrefixRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re(((https?|sftp|file|ftp)://))re"), comments | dotAll);
    return regex;
}

const MarklightRegex &NotesTextProcessor::autolinkEmailRegex() {
    static const MarklightRegex regex(autolinkEmailPattern(), comments | dotAll);
    return regex;
}

const MarklightRegex &NotesTextProcessor::mailtoRegex() {
    static const MarklightRegex regex(QStringLiteral(R"re(mailto:)re"), comments | dotAll);
    return regex;
}

// The spaces are literal, so the comments option must stay off. The first mark needs two more of
// the same kind: "- - -" matches, "--" and "-*-" do not. With no multi-line option it has to be
// given one line at a time.
const RegularExpression &NotesTextProcessor::ruleLineRegex() {
    static const RegularExpression regex(QStringLiteral(R"re(^ {0,3}([-*_=~])(?:[ \t]*\1){2,}[ \t]*$)re"), RegularExpression::Options());
    return regex;
}

// Finds a label anywhere, even as the end of a longer word, provided an ASCII or full-width colon
// follows. "api ?key" covers both "apikey" and "API key", and relies on the literal space. The
// word list is repeated in accountLineStartRegex; a change to one belongs in both.
const RegularExpression &NotesTextProcessor::accountLabelRegex() {
    static const RegularExpression regex(QStringLiteral(uR"re((?:账号|帐号|账户|帐户|用户名|登录名|登录账号|登录帐号|登录账户|密码|登录密码|操作密码|支付密码|交易密码|口令|邮箱|手机号|手机|密钥|秘钥|api ?key|access ?key|secret ?key|app ?secret|token|secret|username|user|login|account|password|passwd|pwd|e-?mail|アカウント|パスワード|ユーザー名|ユーザーID|ログインID|メールアドレス|メール|電話番号|APIキー|秘密鍵|トークン)[ \t]*[:：])re"), Option::caseInsensitive);
    return regex;
}

// Allows indentation and one bullet before the label, as in "- Password:". Here ^ is the start of
// the text, not of each line, so it is meant for a single line.
const RegularExpression &NotesTextProcessor::accountLineStartRegex() {
    static const RegularExpression regex(QStringLiteral(uR"re(^[ \t]*(?:[-*+][ \t]+)?(?:账号|帐号|账户|帐户|用户名|登录名|登录账号|登录帐号|登录账户|密码|登录密码|操作密码|支付密码|交易密码|口令|邮箱|手机号|手机|密钥|秘钥|api ?key|access ?key|secret ?key|app ?secret|token|secret|username|user|login|account|password|passwd|pwd|e-?mail|アカウント|パスワード|ユーザー名|ユーザーID|ログインID|メールアドレス|メール|電話番号|APIキー|秘密鍵|トークン)[ \t]*[:：])re"), Option::caseInsensitive);
    return regex;
}

// Matches parts of words, so "pass" covers "password" and "key" covers "access key", while
// "username" does not match. It checks no colon or word boundary and would accept "keyboard", so
// give it only the label.
const RegularExpression &NotesTextProcessor::secretLabelRegex() {
    static const RegularExpression regex(QStringLiteral(uR"re(密码|口令|密钥|秘钥|key|token|secret|pass|pwd|パスワード|キー|トークン|秘密鍵)re"), Option::caseInsensitive);
    return regex;
}
