/*
 * Runs short snippets of source code through the registered highlighting tables and pins down
 * which scope wins where rules overlap, nest or fail to close. A test passes a language name and a
 * list of cases to one of two check overloads in the shared fixture. Cases of type Shown are
 * flattened into one scope per character, so they test the colour a reader ends up with. Cases of
 * type Found search the raw match list, so they also reveal matches that a later one paints over.
 * Both routes fetch their matches through the same helper, and the fixture's highlighter is the
 * one object they share.
 */
#include "core/highlighter/CodeHighlighter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

// What the tables colour where their rules meet, through the registered tables and the real
// matching. "Shown" is the scope a piece of code ends with after every match is applied in
// order of its start (a later one over an earlier one); "" is uncoloured text.

namespace {
// One expectation about the final colour: the chosen occurrence of fragment inside code must carry
// a single scope over its whole length. A fragment needs at least one character, because the scope
// of its first character is what gets compared.
struct Shown {
    const char *code;
    const char *fragment;
    int occurrence; // 0 for the first
    // An empty string here means that no scope may remain on the fragment, which is how a case
    // states that a rule does not apply.
    const char *scope;
};

// One expectation about the raw matches: a match with this scope and exactly this text exists, or
// does not. It sees what Shown cannot, such as two scopes on the same word, or whether "3i" is one
// number match or two neighbouring ones.
struct Found {
    const char *code;
    const char *scope;
    const char *text;
    // Left out in most cases, which then demand the match. With false, a case rules out just this
    // pair of scope and text; other matches may still carry the same scope or cover the same
    // characters.
    bool present = true;
};

// The helpers are const and keep no results between cases, so the order of cases within a list
// does not matter.
class SecondGroupEdgeCases : public testing::Test {
protected:
    CodeHighlighter highlighter;

    // Looks the language up by name or alias and returns its matches in the order the highlighter
    // gives them. That order is kept because shownScope relies on it to settle ties.
    QList<Match> matches(const char *language, const QString &code) const {
        const auto table = highlighter.getLanguage(QString::fromUtf8(language));
        // A non-fatal expectation, so an unknown language fails the test by name here while the
        // remaining cases still run.
        EXPECT_NE(table, nullptr) << language;
        // The empty list keeps the null table from being dereferenced. Cases that expect
        // uncoloured text would agree with an empty list, so it is the expectation above that
        // makes a missing table count as a failure.
        return table ? highlighter.processLanguage(*table, code) : QList<Match>{};
    }

    // Paints the matches onto an array with one slot per character, then reads back the slots
    // under the fragment. Two problems come back as text in angle brackets instead of a scope, so
    // the comparison in check fails and its message says what went wrong.
    QString shownScope(const char *language, const Shown &shown) const {
        const QString code = QString::fromUtf8(shown.code);
        QList<Match> found = matches(language, code);
        // Sorting by start lets an inner match overwrite the outer one around it: in "call f(x)"
        // the string starts first, and the function match for f is painted over it. The sort has
        // to be stable because matches can start together. For "true" in C++ both keyword and
        // literal start at the same place, and the one listed later by the highlighter wins, here
        // literal.
        std::stable_sort(found.begin(), found.end(),
                         [](const Match &a, const Match &b) { return a.range.location < b.range.location; });
        // One empty string per UTF-16 unit of the code, so a position that no match touches reads
        // as "", the value the cases use for uncoloured text.
        QStringList scopes(code.size());
        for (const Match &match : found) {
            // The upper bound is exclusive: a match at 4 with length 3 paints 4, 5 and 6.
            for (qsizetype i = match.range.location; i < match.range.upperBound(); ++i)
                scopes[i] = match.scope;
        }
        const QString fragment = QString::fromUtf8(shown.fragment);
        // Starting at -1 makes the first search begin at 0, since each search begins one past the
        // previous hit.
        qsizetype at = -1;
        for (int n = 0; n <= shown.occurrence; ++n) {
            // Moving on by one character, not by the fragment's length, means overlapping
            // occurrences count too. In "1'000'000" the fragment "000" is found at 2 and then at
            // 6, so occurrence 1 is the group after the second quote. In "def f = 1" occurrence 1
            // of "f" skips the last letter of "def".
            at = code.indexOf(fragment, at + 1);
            if (at < 0)
                return QStringLiteral("<fragment not in code>");
        }
        // Takes the slots under the fragment only; what surrounds it has no influence on the
        // result.
        const QStringList covered = scopes.mid(at, fragment.size());
        // The fragment must have one scope throughout, otherwise the scopes are listed character
        // by character. A two-character fragment with meta on the first and nothing on the second
        // gives "<mixed: meta|>". This is why many cases pick a small piece, such as a lone quote
        // or bracket, out of a longer match.
        if (covered.count(covered.first()) != covered.size())
            return QStringLiteral("<mixed: %1>").arg(covered.join(u'|'));
        return covered.first();
    }

    // Runs the final-colour cases. The list type spelled out at each call selects between this
    // overload and the one for raw matches.
    void check(const char *language, const QList<Shown> &cases) const {
        for (const Shown &shown : cases) {
            // Both sides become std::string so that GoogleTest prints a mismatch as readable text.
            // The expectation is non-fatal, so one wrong case does not hide the ones after it.
            EXPECT_EQ(shownScope(language, shown).toStdString(), std::string(shown.scope))
                << language << ": \"" << shown.fragment << "\" in \"" << shown.code << '"';
        }
    }

    // Runs the raw-match cases, without sorting or painting, so a match counts even when another
    // one hides it completely.
    void check(const char *language, const QList<Found> &cases) const {
        for (const Found &expected : cases) {
            const QList<Match> found = matches(language, QString::fromUtf8(expected.code));
            // Scope and text must agree on the same match. Position is not compared, so a text
            // that occurs twice in the code is satisfied by either place; a case that needs the
            // number of matches has to count them itself.
            const bool present = std::any_of(found.begin(), found.end(), [&](const Match &match) {
                return match.scope == QString::fromUtf8(expected.scope)
                       && match.substring() == QString::fromUtf8(expected.text);
            });
            // Comparing the two flags lets one expectation serve both demanded and forbidden
            // matches.
            EXPECT_EQ(present, expected.present) << language << ": " << expected.scope << " \"" << expected.text
                                                 << "\" in \"" << expected.code << '"';
        }
    }
};

// Covers directives, raw strings, digit separators and what remains when a block comment is not
// closed.
TEST_F(SecondGroupEdgeCases, Cpp) {
    // An opener without its end is still coloured, yet the keyword behind it shows as a keyword.
    // R"(a\nb)" is a string including its prefix, but with a delimiter, as in R"x(a)x", the R
    // stays plain. Digit separators act as quotes: in 1'000'000 the middle '000' is a string, and
    // the digits on both sides are numbers.
    check("cpp", QList<Shown>{
                     {"#include \"file.h\"\nint x;", "#include ", 0, "meta"},
                     {"#include \"file.h\"\nint x;", "\"file.h\"", 0, "string"},
                     {"#include \"file.h\"\nint x;", "int", 0, "keyword"},
                     {"#import x\n#includes y", "#import", 0, ""},
                     {"#import x\n#includes y", "#includes", 0, ""},
                     {"/* a\nb */ int", "/* a\nb */", 0, "comment"},
                     {"/* if\nint", "/*", 0, "comment"},
                     {"/* if\nint", "if", 0, "keyword"},
                     {"x // c\ny", "// c", 0, "comment"},
                     {"x // c\ny", "\n", 0, ""},
                     // Two slashes start a line comment anywhere, and what they overlap is dropped.
                     {"/* a // b */\nint", "/* a ", 0, ""},
                     {"/* a // b */\nint", "// b */", 0, "comment"},
                     {"s = \"http://x\";\nint", "\"http:", 0, ""},
                     {"s = \"http://x\";\nint", "//x\";", 0, "comment"},
                     {"R\"(a\nb)\" x", "R\"(a\nb)\"", 0, "string"},
                     {"R\"x(a)x\"", "R", 0, ""},
                     {"R\"x(a)x\"", "a)x\"", 0, "string"},
                     {"s = \"call f(x)\";", "f", 0, "function"},
                     {"s = \"call f(x)\";", "call", 0, "string"},
                     {"NULL null Class", "NULL", 0, "literal"},
                     {"NULL null Class", "null", 0, ""},
                     {"NULL null Class", "Class", 0, ""},
                     {"class Widget {", "class", 0, "keyword"},
                     {"class Widget {", "Widget", 0, "class"},
                     {"if (x)", "if", 0, "keyword"},
                     {"x = true;", "true", 0, "literal"},
                     {"1'000'000", "1", 0, "number"},
                     {"1'000'000", "'000'", 0, "string"},
                     {"1'000'000", "000", 1, "number"},
                 });
    // Two matches on one word: both are in the list, and the final-colour case for the same code
    // shows that literal is painted last.
    check("cpp", QList<Found>{
                     {"x = true;", "keyword", "true"},
                     {"x = true;", "literal", "true"},
                 });
}

TEST_F(SecondGroupEdgeCases, Java) {
    // The text block stays a string over its inner quotes and line breaks. Inside an ordinary
    // string, f and @Foo still get their own scopes, because their matches start later than the
    // string and are painted over it.
    check("java", QList<Shown>{
                      {"/** doc */ /* c */", "/** doc */", 0, "comment.doc"},
                      {"/** doc */ /* c */", "/* c */", 0, "comment"},
                      {"/** x\nint", "/**", 0, "comment.doc"},
                      {"/** x\nint", "int", 0, "keyword"},
                      {"/* a // b */", "/* a // b */", 0, "comment"},
                      {"s = \"http://x\";\nint y;", "//x\";", 0, "comment"},
                      {"s = \"http://x\";\nint y;", "\"http:", 0, ""},
                      {"t = \"\"\"\na \"b\"\n\"\"\";", "\"\"\"\na \"b\"\n\"\"\"", 0, "string"},
                      {"@a.b.C x", "@a.b.C", 0, "meta"},
                      {"@a.b.C x", "x", 0, ""},
                      {"class Point {", "class", 0, "keyword"},
                      {"class Point {", "Point", 0, "class"},
                      {"s = \"call f(x) @Foo\";", "f", 0, "function"},
                      {"s = \"call f(x) @Foo\";", "@Foo", 0, "meta"},
                      {"String string", "String", 0, "built_in"},
                      {"String string", "string", 0, ""},
                      {"1_000_000L", "1_000_000L", 0, "number"},
                  });
}

// Covers long-bracket comments, strings cut at an escaped quote, and names that are built from
// several words.
TEST_F(SecondGroupEdgeCases, Lua) {
    // In "a\"b" c" the quotes pair up as they come: 0 with 3 and 5 with 8, which leaves the b at 4
    // outside both strings. An unclosed --[[ colours the opener alone, so x stays plain. A table's
    // "{a = " is meta when the value is a number and uncoloured when it is a quoted string.
    check("lua", QList<Shown>{
                     {"--[[ a\nb ]] x", "--[[ a\nb ]]", 0, "comment"},
                     {"--[==[ a\n]==] x", "--[==[ a\n]==]", 0, "comment"},
                     {"--[[ x\ny", "--[[", 0, "comment"},
                     {"--[[ x\ny", "x", 0, ""},
                     // Three equals signs: only the line comment applies.
                     {"--[===[ a\nb ]===]", "--[===[ a", 0, "comment"},
                     {"--[===[ a\nb ]===]", "b ]===]", 0, ""},
                     {"s = \"a -- b\"\n", "-- b\"", 0, "comment"},
                     {"s = \"a -- b\"\n", "\"a ", 0, ""},
                     // Quoted strings ignore backslash escapes.
                     {"\"a\\\"b\" c\"", "\"a\\\"", 0, "string"},
                     {"\"a\\\"b\" c\"", "b", 0, ""},
                     {"\"a\\\"b\" c\"", "\" c\"", 0, "string"},
                     {"x = 1\n#!/usr/bin/lua\n", "#!/usr/bin/lua", 0, "comment"},
                     {"t = {a = 1}", "{a = ", 0, "meta"},
                     {"t = {a = \"s\"}", "{a = ", 0, ""},
                     {"function obj.name()", "function", 0, "keyword"},
                     {"function obj.name()", "obj.name", 0, "function"},
                     {"local function name()", "local", 0, "keyword"},
                     {"local function name()", "function", 0, "keyword"},
                     {"local function name()", "name", 0, "function"},
                     {"string.format(x)", "string.format", 0, "built_in"},
                     {"s = \"function f\"", "function f", 0, "function"},
                     {"x = nil", "nil", 0, "literal"},
                 });
    // The dotted name is matched as a whole and its last part once more, both as built_in, so the
    // final colour alone could not tell them apart. For nil the keyword match exists but lies
    // under the literal.
    check("lua", QList<Found>{
                     {"string.format(x)", "built_in", "string.format"},
                     {"string.format(x)", "built_in", "format"},
                     {"x = nil", "keyword", "nil"},
                 });
}

// A slash can open a string in this table, so divisions and paths are the interesting input.
TEST_F(SecondGroupEdgeCases, Groovy) {
    // In a / b / c the two slashes enclose a string, while the lone slash in x / y is coloured by
    // itself. In "/usr/bin" the pair /usr/ wins and the quoted string around it disappears, so the
    // rest, bin", is plain. The two quote styles differ: "a\"b" stops at the escaped quote, 'a\'b'
    // runs to the end. A closure's brace loses its colour when the body holds a string.
    check("groovy", QList<Shown>{
                        {"a / b / c", "/ b /", 0, "string"},
                        {"a / b / c", "c", 0, ""},
                        {"x / y", "/", 0, "string"},
                        {"x / y", "y", 0, ""},
                        {"p = \"/usr/bin\"", "/usr/", 0, "string"},
                        {"p = \"/usr/bin\"", "bin\"", 0, ""},
                        {"$/a/$", "$", 0, ""},
                        {"$/a/$", "/a/", 0, "string"},
                        {"\"a\\\"b\"", "\"a\\\"", 0, "string"},
                        {"'a\\'b'", "'a\\'b'", 0, "string"},
                        {"{ x }", "{ x }", 0, "function"},
                        {"{ \"s\" }", "{", 0, ""},
                        {"def greet(name)", "def", 0, "keyword"},
                        {"def greet(name)", "greet", 0, "function"},
                        {"println(x)", "println", 0, ""},
                        {"10G 5i 3L 1.5d 2e3G", "10G", 0, "number"},
                        {"10G 5i 3L 1.5d 2e3G", "5i", 0, "number"},
                        {"10G 5i 3L 1.5d 2e3G", "3L", 0, "number"},
                        {"10G 5i 3L 1.5d 2e3G", "1.5d", 0, "number"},
                        {"10G 5i 3L 1.5d 2e3G", "2e3G", 0, "number"},
                        {"s = \"mail @Foo\"", "@Foo", 0, "meta"},
                        {"/* a // b */", "/* a // b */", 0, "comment"},
                        {"x = null", "null", 0, "literal"},
                    });
}

// Covers type annotations, slashes, arrow functions and tags, whose patterns also fit ordinary
// expressions and string contents.
TEST_F(SecondGroupEdgeCases, TypeScript) {
    // The annotation rule reaches across a comma, so ": b, c" in an object literal is meta. In
    // "note: call f(x)" three layers show in turn: string for the start, meta from the colon on,
    // and function for "f(". Underscores are accepted in numbers with a base prefix, as in 0xF_Fn,
    // but leave the decimal 1_000_000 uncoloured.
    check("ts", QList<Shown>{
                    {"o = {a: b, c: d}", ": b, c", 0, "meta"},
                    {"s = \"note: call f(x)\"", "call", 0, "meta"},
                    {"s = \"note: call f(x)\"", "f(", 0, "function"},
                    {"s = \"note: call f(x)\"", "\"note", 0, "string"},
                    {"t = `a\nb`", "`a\nb`", 0, "string"},
                    {"a / b / c", "/ b /", 0, "string"},
                    {"<div>", "<div", 0, "keyword"},
                    // The slash of a closing tag opens a regular expression first, and the tag
                    // match, overlapping that protected slash, is dropped.
                    {"</Foo>", "<", 0, ""},
                    {"</Foo>", "/", 0, "string"},
                    {"(a, b) => a", "(a, b) =>", 0, "function"},
                    {"x => x", "x =>", 0, "function"},
                    {"if (x) {}", "if", 0, "keyword"},
                    {"1_000_000", "1_000_000", 0, ""},
                    {"0b1010_1n 0o7_7 0xF_Fn 10n", "0b1010_1n", 0, "number"},
                    {"0b1010_1n 0o7_7 0xF_Fn 10n", "0o7_7", 0, "number"},
                    {"0b1010_1n 0o7_7 0xF_Fn 10n", "0xF_Fn", 0, "number"},
                    {"0b1010_1n 0o7_7 0xF_Fn 10n", "10n", 0, "number"},
                    {"x = null", "null", 0, "built_in"},
                });
    // Three matches share the same four characters. The final colour is built_in, so that one
    // comes last in the highlighter's order; reordering these scopes would change what is shown.
    check("ts", QList<Found>{
                    {"x = null", "keyword", "null"},
                    {"x = null", "literal", "null"},
                    {"x = null", "built_in", "null"},
                });
}

// Symbols are matched almost everywhere, strings included, so the cases test single characters to
// separate the layers.
TEST_F(SecondGroupEdgeCases, Clojure) {
    // In "hello world" both words are meta, and the string scope remains on the quotes and the
    // space. Built-in names also match inside longer symbols: my-map shows my as meta but the
    // hyphen and map as built_in, and seq? shows built_in up to the question mark. A sign is not
    // part of the number, so -5 splits into meta and number.
    check("clojure", QList<Shown>{
                         {"; c\nx", "; c", 0, "comment"},
                         {"; c\nx", "\n", 0, ""},
                         {"#_(foo)", "#_", 0, "comment"},
                         {"#_(foo)", "foo", 0, "meta"},
                         {"\"hello world\"", "hello", 0, "meta"},
                         {"\"hello world\"", "world", 0, "meta"},
                         {"\"hello world\"", " ", 0, "string"},
                         {"\"hello world\"", "\"", 0, "string"},
                         {"(my-map x)", "map", 0, "built_in"},
                         {"(my-map x)", "my", 0, "meta"},
                         {"(my-map x)", "-", 0, "built_in"},
                         {"(seq? x)", "seq", 0, "built_in"},
                         {"(seq? x)", "?", 0, "meta"},
                         {"(swap! a inc)", "swap!", 0, "meta"},
                         {"(swap! a inc)", "inc", 0, "built_in"},
                         {"(+ 1 2)", "+", 0, "meta"},
                         {"7N", "7", 0, "number"},
                         {"7N", "N", 0, "meta"},
                         {"(+ -5 3)", "-", 0, "meta"},
                         {"(+ -5 3)", "5", 0, "number"},
                         {"#(inc %)", "#(", 0, "function"},
                         {"#inst x", "#inst", 0, "meta"},
                         {"#\"a\\\"b\"", "#\"", 0, "string"},
                         {"java.util.Date", ".", 0, "keyword"},
                         {"java.util.Date", "util", 0, "meta"},
                     });
}

// Covers interpolated strings, character literals against symbols, and declarations.
TEST_F(SecondGroupEdgeCases, Scala) {
    // In "cats" + "dog" the match s" + " uses up the closing quote of the first word and the
    // opening quote of the second, so both words end up outside a string. An apostrophe inside a
    // string can start a symbol: in "don't go" the 't is meta, and the string colour returns for
    // go. Plain numbers with underscores stay uncoloured.
    check("scala", QList<Shown>{
                       {"s\"a $x\"", "s\"a $x\"", 0, "string"},
                       // A plain string ending in s opens an interpolated one at its closing quote.
                       {"\"cats\" + \"dog\"", "\"cat", 0, ""},
                       {"\"cats\" + \"dog\"", "s\" + \"", 0, "string"},
                       {"\"cats\" + \"dog\"", "dog", 0, ""},
                       {"\"\"\"a\nb\"\"\"", "\"\"\"a\nb\"\"\"", 0, "string"},
                       {"/* a // b */", "/* a // b */", 0, "comment"},
                       {"x = \"don't go\"", "'t", 0, "meta"},
                       {"x = \"don't go\"", "go", 0, "string"},
                       {"val x = 1", "val", 0, "keyword"},
                       {"val x = 1", "x", 0, "meta"},
                       {"def f = 1", "def", 0, "keyword"},
                       {"def f = 1", "f", 1, "function"},
                       {"case class Point", "case", 0, "keyword"},
                       {"case class Point", "class", 0, "keyword"},
                       {"case class Point", "Point", 0, "class"},
                       {"c = 'a'", "'a'", 0, "string"},
                       {"10L 1.5f", "10L", 0, "number"},
                       {"10L 1.5f", "1.5f", 0, "number"},
                       {"1_000_000", "1_000_000", 0, ""},
                       {"inline def", "inline", 0, "built_in"},
                   });
}

// Double-quoted strings stop at an escaped quote here, so the b in "a\"b" is plain.
TEST_F(SecondGroupEdgeCases, Dart) {
    check("dart", QList<Shown>{
                      {"// c\nx", "// c", 0, "comment"},
                      {"// c\nx", "\n", 0, ""},
                      {"/** d */ /* c */", "/** d */", 0, "comment.doc"},
                      {"/** d */ /* c */", "/* c */", 0, "comment"},
                      {"s = 'http://x';\nint", "//x';", 0, "comment"},
                      {"\"a\\\"b\"", "\"a\\\"", 0, "string"},
                      {"\"a\\\"b\"", "b", 0, ""},
                      // A plain string ending in r opens a raw one at its closing quote.
                      {"\"bar\" + \"x\"", "\"ba", 0, ""},
                      {"\"bar\" + \"x\"", "r\" + \"", 0, "string"},
                      {"abstract class Shape", "abstract", 0, "keyword"},
                      {"abstract class Shape", "class", 0, "keyword"},
                      {"abstract class Shape", "Shape", 0, "class"},
                      {"#sym", "#sym", 0, "meta"},
                      {"s = \"call f(x)\"", "f", 0, "function"},
                      {"1_000_000", "1_000_000", 0, ""},
                      {"0xFF 1e3 1.5 42", "0xFF", 0, "number"},
                      {"0xFF 1e3 1.5 42", "1e3", 0, "number"},
                      {"0xFF 1e3 1.5 42", "1.5", 0, "number"},
                      {"required x", "required", 0, "built_in"},
                  });
    // The documentation comment's match includes the line break, which only a comparison of the
    // exact text can show. The word required has a keyword match beneath the built_in one that is
    // displayed.
    check("dart", QList<Found>{
                      {"/// doc\nx", "comment.doc", "/// doc\n"},
                      {"required x", "keyword", "required"},
                  });
}

// Tag and attribute names match in either case, but the document type marker does not: <!doctype
// is plain while the html after it is still a built_in.
TEST_F(SecondGroupEdgeCases, Html) {
    // An attribute value is a string together with its equals sign, and only when no space
    // separates them: class = "x" gets no string. A > between two letters is coloured like the end
    // of a tag. An unclosed comment colours its opener alone, and a character reference with
    // digits outside its base, such as &#xZZ;, stays plain.
    check("html", QList<Shown>{
                      {"<DIV Class=\"x\">", "<", 0, "keyword"},
                      {"<DIV Class=\"x\">", "DIV", 0, "built_in"},
                      {"<DIV Class=\"x\">", "Class", 0, "built_in"},
                      {"<DIV Class=\"x\">", "=\"x\"", 0, "string"},
                      {"<DIV Class=\"x\">", ">", 0, "keyword"},
                      {"<!DOCTYPE html>", "<!DOCTYPE", 0, "meta"},
                      {"<!doctype html>", "<!doctype", 0, ""},
                      {"<!doctype html>", "html", 0, "built_in"},
                      {"<!doctype html>", ">", 0, "keyword"},
                      {"<!-- <b>bold</b> -->", "<!-- <b>bold</b> -->", 0, "comment"},
                      {"<!-- x\ny", "<!--", 0, "comment"},
                      {"<!-- x\ny", " x", 0, ""},
                      {"class = \"x\"", "\"x\"", 0, ""},
                      {"a > b", ">", 0, "keyword"},
                      {"&amp; &#169; &#xA9; &#xZZ;", "&amp;", 0, "string"},
                      {"&amp; &#169; &#xA9; &#xZZ;", "&#169;", 0, "string"},
                      {"&amp; &#169; &#xA9; &#xZZ;", "&#xA9;", 0, "string"},
                      {"&amp; &#169; &#xA9; &#xZZ;", "&#xZZ;", 0, ""},
                      {"<![CDATA[ div\n]]>", "<![CDATA[ div\n]]>", 0, "string"},
                  });
    // The attribute name has a meta match hidden under built_in, and </p> produces one match for
    // the whole tag and another for its last character. The final case shows that a closed comment
    // suppresses the tag name inside it instead of merely covering it.
    check("html", QList<Found>{
                      {"<DIV Class=\"x\">", "meta", "Class"},
                      {"</p>", "keyword", "</p>"},
                      {"</p>", "keyword", ">"},
                      {"<!-- <b>bold</b> -->", "built_in", "b", false},
                  });
}

// Checks how names resolve before the colours are tested.
TEST_F(SecondGroupEdgeCases, CSharp) {
    // This spelling is not registered, so the lookup yields null and not some default table.
    EXPECT_EQ(highlighter.getLanguage(QStringLiteral("c#")), nullptr);
    // Compares the tables themselves, so both names must lead to the same one. Two nulls would be
    // equal as well; the cases below rule that out, because they fail when "cs" has no table.
    EXPECT_EQ(highlighter.getLanguage(QStringLiteral("CSharp")), highlighter.getLanguage(QStringLiteral("cs")));
    // With two prefix characters the string takes in only the one next to the quote: $@"a" leaves
    // the $ plain, and @$"a" leaves the @ plain. A character literal needs content, so '' is
    // uncoloured. Two slashes at the very end of the code are already a comment, without text or
    // line break after them.
    check("cs", QList<Shown>{
                    {"// note\nx", "// note", 0, "comment"},
                    {"// note\nx", "\n", 0, ""},
                    {"x //", "//", 0, "comment"},
                    {"/* a\nb */", "/* a\nb */", 0, "comment"},
                    {"items[i]", "[i]", 0, "meta"},
                    {"$@\"a\"", "$", 0, ""},
                    {"$@\"a\"", "@\"a\"", 0, "string"},
                    {"@$\"a\"", "@", 0, ""},
                    {"@$\"a\"", "$\"a\"", 0, "string"},
                    {"\"\"\"raw\n\"\"\"", "\"\"\"raw\n\"\"\"", 0, "string"},
                    {"'a' '\\n' ''", "'a'", 0, "string"},
                    {"'a' '\\n' ''", "'\\n'", 0, "string"},
                    {"'a' '\\n' ''", "''", 0, ""},
                    {"#region Setup", "#region Setup", 0, "meta"},
                    {"#nullable enable", "#nullable enable", 0, ""},
                });
    // The false case shows that the three slashes yield no second, plain comment starting at the
    // second slash. A directive's match may begin with the spaces before the # and allows one
    // after it.
    check("cs", QList<Found>{
                    {"/// <summary>\nx", "comment.doc", "/// <summary>\n"},
                    {"/// <summary>\nx", "comment", "// <summary>", false},
                    {"  # if DEBUG", "meta", "  # if DEBUG"},
                    {"#pragma warning disable", "meta", "#pragma warning disable"},
                });
}

// Covers comments opened by percent signs, the brackets around node labels, and arrows, whose
// scope depends on the spaces around them.
TEST_F(SecondGroupEdgeCases, Mermaid) {
    // Labels are layered: the bracket is a string and the word inside it is meta. In "x 3 7" the
    // two digits end up with different scopes. A double percent inside a label starts a comment,
    // so in A[50%%] the closing bracket is coloured as a comment and the opening one loses its
    // colour.
    check("mermaid", QList<Shown>{
                         {"%% note\nA", "%% note", 0, "comment"},
                         {"%% note\nA", "\n", 0, ""},
                         {"%%{init: {\"theme\": \"dark\"}}%%\nA", "%%{init: {\"theme\": \"dark\"}}%%", 0, "comment"},
                         {"A[Start] --> B(Go) --> C{Ok?}", "[", 0, "string"},
                         {"A[Start] --> B(Go) --> C{Ok?}", "Start", 0, "meta"},
                         {"A[Start] --> B(Go) --> C{Ok?}", "(", 0, "string"},
                         {"A[Start] --> B(Go) --> C{Ok?}", "?}", 0, "string"},
                         {"A[Start] --> B(Go) --> C{Ok?}", "-->", 1, "keyword"},
                         {"A -->|yes| B", "|", 0, "string"},
                         {"A -->|yes| B", "yes", 0, "meta"},
                         {"x 3 7", "3", 0, "built_in"},
                         {"x 3 7", "7", 0, "number"},
                         {"2024-01-31", "-", 0, "string"},
                         {"fill #ff8800", "#", 0, "number"},
                         {"A[50%%]\nB", "%%]", 0, "comment"},
                         {"A[50%%]\nB", "[", 0, ""},
                     });
    // A-->B has a built_in arrow and A --> B has none. The relation }o--|| is one keyword, but its
    // mirror image ||--o{ is not. The 3 that shows as built_in also has a number match, which is
    // painted over.
    check("mermaid", QList<Found>{
                         {"A }o--|| B", "keyword", "}o--||"},
                         {"A ||--o{ B", "keyword", "||--o{", false},
                         {"A-->B", "built_in", "-->"},
                         {"A --> B", "built_in", "-->", false},
                         {"x 3 7", "number", "3"},
                         {"50%", "number", "50%"},
                         {"2024-01-31", "string", "2024-01-31"},
                     });
}

// The apostrophe is both transpose and string quote, and a percent sign starts a comment even
// inside quotes.
TEST_F(SecondGroupEdgeCases, Matlab) {
    // A single apostrophe, as in a';, is an operator. With two on the line, as in a' * b',
    // everything from the first to the second becomes a string. In disp('50%') the comment starts
    // at the percent sign and takes the closing quote with it.
    check("matlab", QList<Shown>{
                        {"%{\na\n%}", "%{\na\n%}", 0, "comment"},
                        {"% note\nx", "% note", 0, "comment"},
                        {"% note\nx", "\n", 0, ""},
                        {"disp('50%')\n", "%')", 0, "comment"},
                        {"b = a';", "'", 0, "keyword"},
                        {"c = a' * b';", "' * b'", 0, "string"},
                    });
    // The function match covers the outputs and the equals sign up to the name. The numbers are
    // listed here so that each form, with its suffix, exponent or prefix, is shown to be one
    // match. The false cases confirm that the losing side of each apostrophe and percent clash is
    // absent, not just hidden.
    check("matlab", QList<Found>{
                        {"function [y, z] = solve(x)", "function", "function [y, z] = solve"},
                        {"3i 2.5j 1e-3 0x1F 0b101", "number", "3i"},
                        {"3i 2.5j 1e-3 0x1F 0b101", "number", "2.5j"},
                        {"3i 2.5j 1e-3 0x1F 0b101", "number", "1e-3"},
                        {"3i 2.5j 1e-3 0x1F 0b101", "number", "0x1F"},
                        {"3i 2.5j 1e-3 0x1F 0b101", "number", "0b101"},
                        {"disp('50%')\n", "string", "'50%'", false},
                        {"c = a' * b';", "keyword", "'", false},
                    });
}

// The line break matters in this table: two slashes with no line break after them stay uncoloured.
TEST_F(SecondGroupEdgeCases, Swift) {
    // A block comment has to close on its own line; once it spans two, the opener is plain and the
    // if inside it is a keyword. The class scope includes the colon before the type name.
    check("swift", QList<Shown>{
                       {"x // c", "//", 0, ""},
                       {"/* one */ x", "/* one */", 0, "comment"},
                       {"/* a\nif */", "if", 0, "keyword"},
                       {"/* a\nif */", "/*", 0, ""},
                       {"let s = \"a // b\"\n", "\"a ", 0, ""},
                       {"x: Foo", ": Foo", 0, "class"},
                       {"public static", "public", 0, "modifier"},
                   });
    // Line comments are matched together with their line break, so the expected texts end in one.
    // The rule for types after a colon also fits a dictionary entry, where ": v" becomes a class.
    // Initialisers are matched up to and including the bracket or brace that follows them.
    check("swift", QList<Found>{
                       {"let a = 1 // note\n", "comment", "// note\n"},
                       {"let s = \"a // b\"\n", "comment", "// b\"\n"},
                       {"class A: B, C", "class", ": B, C"},
                       {"m = [\"k\": v]", "class", ": v"},
                       {"self.x", "keyword", "self"},
                       {"self.x", "literal", "self"},
                       {"init(x)", "function", "init("},
                       {"deinit {", "function", "deinit {"},
                       {"self.init(x)", "function", "init("},
                   });
}

// Covers percent comments, quoted atoms, variables and binaries.
TEST_F(SecondGroupEdgeCases, Erlang) {
    // The first percent sign on the line wins, so in "50% off" the comment starts inside the
    // string and runs to the end of the line. Quoting does not shield a reserved word: in 'end'
    // the quotes are meta and the word is a keyword. A binary is a string throughout, digits and
    // line break included.
    check("erlang", QList<Shown>{
                        {"% note\nx", "% note", 0, "comment"},
                        {"% note\nx", "\n", 0, ""},
                        {"X = \"50% off\". % note\n", "% off\". % note", 0, "comment"},
                        {"A = 'end'", "end", 0, "keyword"},
                        {"A = 'end'", "'", 0, "meta"},
                        {"Count + _Acc", "Count", 0, "meta"},
                        {"Count + _Acc", "_Acc", 0, "meta"},
                        {"?MODULE", "?MODULE", 0, "meta"},
                        {"-module(x).", "-", 0, "meta"},
                        {"<<1,\n2>>", "<<1,\n2>>", 0, "string"},
                    });
    // Attributes match with or without a space after the hyphen. Character literals are compared
    // by exact text, so an escape such as $\x{41} has to be taken whole, braces included.
    check("erlang", QList<Found>{
                        {"area({square, S}) -> area(x)", "function", "area("},
                        {"#state{}", "class", "#state"},
                        {"-module(x).", "meta", "-module"},
                        {"- export([f/1]).", "meta", "- export"},
                        {"$a $\\n $\\x{41}", "string", "$a"},
                        {"$a $\\n $\\x{41}", "string", "$\\n"},
                        {"$a $\\n $\\x{41}", "string", "$\\x{41}"},
                        {"16#FF", "number", "16#FF"},
                    });
    // The name stands here twice, once in the clause head and once in a call, and both would give
    // the text "area(". A search by text cannot notice a second match, so the matches are counted.
    const QString head = QStringLiteral("area({square, S}) -> area(x)");
    const auto found = matches("erlang", head);
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const Match &m) { return m.scope == u"function"; }), 1);
}

// Covers the many roles of # and $, here-documents, and operators whose scope depends on spacing.
TEST_F(SecondGroupEdgeCases, Bash) {
    // The lookup ignores case and returns the table with its display name.
    EXPECT_EQ(highlighter.getLanguage(QStringLiteral("BASH"))->name, QStringLiteral("Bash"));
    // A # starts a comment even after $ or ${, so $# and ${#list[@]} lose their tails to it. An
    // escaped quote ends a double-quoted string but not a single-quoted one. For $HOME the dollar
    // sign is tested alone here; the whole variable is looked for among the raw matches below.
    check("bash", QList<Shown>{
                      {"#!/bin/bash\necho", "#!/bin/bash", 0, "comment"},
                      {"echo \"a # b\" done\n", "# b\" done", 0, "comment"},
                      {"echo \"a # b\" done\n", "\"a ", 0, ""},
                      {"echo $# items\n", "# items", 0, "comment"},
                      {"echo $# items\n", "$", 0, ""},
                      {"echo ${#list[@]}\n", "#list[@]}", 0, "comment"},
                      // The here-document's body stays code: its end pattern cannot compile.
                      {"cat <<EOF\nif x\nEOF\n", "<<EOF", 0, "string"},
                      {"cat <<EOF\nif x\nEOF\n", "if", 0, "keyword"},
                      {"cat <<-'END'\nx\nEND\n", "<<-'END'", 0, "string"},
                      {"echo \"say \\\"hi\\\"\"", "\"say \\\"", 0, "string"},
                      {"echo 'it\\'s'", "'it\\'s'", 0, "string"},
                      {"echo $HOME ${name} $? $1", "$", 0, "meta"},
                      {"echo $HOME ${name} $? $1", "${name}", 0, "meta"},
                      {"echo $HOME ${name} $? $1", "$?", 0, "meta"},
                      {"x=$(date)", "$(", 0, "meta"},
                      {"x=$((1 + 2))", "$((", 0, "meta"},
                      {"[[ -f x ]] && echo ok", "[[", 0, ""},
                      {"[[ -f x ]] && echo ok", "]]", 0, ""},
                      {"[[ -f x ]] && echo ok", "&&", 0, "keyword"},
                      {"deploy() {", "deploy()", 0, "function"},
                      {"function build {", "function", 0, "keyword"},
                      {"function build {", "build", 0, "function"},
                  });
    // Without spaces, || is matched as keyword and as built_in; && between spaces has no built_in
    // match. In 2>&1 the redirection splits into "2>" and "&", two matches of the same scope that
    // the final colour could not separate.
    check("bash", QList<Found>{
                      {"a||b", "keyword", "||"},
                      {"a||b", "built_in", "||"},
                      {"echo $HOME ${name} $? $1", "meta", "$HOME"},
                      {"echo $HOME ${name} $? $1", "meta", "$1"},
                      {"[[ -f x ]] && echo ok", "built_in", "&&", false},
                      {"x 2>&1", "keyword", "2>"},
                      {"x 2>&1", "keyword", "&"},
                  });
    // Looks at the test brackets without a command after them and demands that no match consists
    // of the opening pair, whatever its scope.
    const auto found = matches("bash", QStringLiteral("[[ -f x ]]"));
    EXPECT_TRUE(std::none_of(found.begin(), found.end(), [](const Match &m) { return m.substring() == u"[["; }));
}

// Covers documentation comments, attributes, lifetimes and the prefixed string forms.
TEST_F(SecondGroupEdgeCases, Rust) {
    check("rust", QList<Shown>{
                      {"// note\nx", "// note", 0, "comment"},
                      {"// note\nx", "\n", 0, ""},
                      {"/** a */ /*! b */ /* c */", "/** a */", 0, "comment.doc"},
                      {"/** a */ /*! b */ /* c */", "/*! b */", 0, "comment.doc"},
                      {"/** a */ /*! b */ /* c */", "/* c */", 0, "comment"},
                      {"/* c /* d */ e */", "/* c /* d */", 0, "comment"},
                      {"/* c /* d */ e */", " e */", 0, ""},
                      {"#[derive(Debug)]", "#[derive(", 0, "meta"},
                      {"#[derive(Debug)]", "Debug", 0, "built_in"},
                      {"#![allow(dead_code)]", "#![allow(dead_code)]", 0, "meta"},
                      {"fn f<'a>(x: &'static str)", "'a>(x: &", 0, "string"},
                      {"println!(x)", "!", 0, "function"},
                      {"r\"raw\" r#\"x\"y\"# b\"bytes\"", "r\"raw\"", 0, "string"},
                      {"r\"raw\" r#\"x\"y\"# b\"bytes\"", "r#\"x\"y\"#", 0, "string"},
                      {"r\"raw\" r#\"x\"y\"# b\"bytes\"", "b\"bytes\"", 0, "string"},
                      {"x = br\"raw\"", "b", 0, ""},
                      {"x = br\"raw\"", "r\"raw\"", 0, "string"},
                      {"x = b'x'", "b", 0, ""},
                  });
    // A lone 'a has no second apostrophe to pair with and is meta. The number cases check that a
    // type suffix is part of the same match as its digits, with a base prefix, an underscore or a
    // fraction before it.
    check("rust", QList<Found>{
                      {"/// docs\nx", "comment.doc", "/// docs\n"},
                      {"//! inner\nx", "comment.doc", "//! inner\n"},
                      {"'a", "meta", "'a"},
                      {"println!(x)", "function", "println!"},
                      {"42u8", "number", "42u8"},
                      {"0xFFu32", "number", "0xFFu32"},
                      {"1_000i64", "number", "1_000i64"},
                      {"2.5f32", "number", "2.5f32"},
                      {"1e10", "number", "1e10"},
                      {"0b1010", "number", "0b1010"},
                      {"0o17", "number", "0o17"},
                      {"true", "keyword", "true"},
                      {"true", "literal", "true"},
                  });
}

// Covers tags, attributes and declarations; names may carry a namespace prefix.
TEST_F(SecondGroupEdgeCases, Xml) {
    // Unlike in HTML, spaces around the equals sign are accepted, and the value's string runs from
    // that sign to the closing quote. An unclosed comment again colours its opener alone.
    check("xml", QList<Shown>{
                     {"<item id = \"7\"/>", "<item", 0, "tag"},
                     {"<item id = \"7\"/>", "id", 0, "attribute"},
                     {"<item id = \"7\"/>", "= \"7\"", 0, "string"},
                     {"<item id = \"7\"/>", "/>", 0, "tag"},
                     {"<svg:rect xlink:href='#a'>", "<svg:rect", 0, "tag"},
                     {"<svg:rect xlink:href='#a'>", "xlink:href", 0, "attribute"},
                     {"<svg:rect xlink:href='#a'>", "='#a'", 0, "string"},
                     {"a > b", ">", 0, "tag"},
                     {"<!-- x\ny", "<!--", 0, "comment"},
                     {"<!-- x\ny", " x", 0, ""},
                     {"<![CDATA[ <x> ]]>", "<![CDATA[ <x> ]]>", 0, "string"},
                     {"&amp; &#38; &#x26;", "&amp;", 0, "string"},
                     {"&amp; &#38; &#x26;", "&#38;", 0, "string"},
                     {"&amp; &#38; &#x26;", "&#x26;", 0, "string"},
                     {"<?xml version=\"1.0\"?>", "version", 0, "attribute"},
                     {"<?xml version=\"1.0\"?>", "=\"1.0\"", 0, "string"},
                 });
    // The document type match ends at the first >, which here closes the inner entity, so the
    // final " ]>" lies outside it.
    check("xml", QList<Found>{
                     {"<!DOCTYPE note [ <!ENTITY a \"b\"> ]>", "meta", "<!DOCTYPE note [ <!ENTITY a \"b\">"},
                     {"<?xml version=\"1.0\"?>", "meta", "<?xml version=\"1.0\"?>"},
                 });
    // The XML declaration is expected to carry two meta matches, which the search for one text
    // would not reveal.
    const auto found = matches("xml", QStringLiteral("<?xml version=\"1.0\"?>"));
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const Match &m) { return m.scope == u"meta"; }), 2);
}

// Covers block names written as several words, where a single space decides whether the phrase is
// found.
TEST_F(SecondGroupEdgeCases, Scratch) {
    // A leading minus belongs to the number here, so -2.5 has one scope from the sign on.
    check("scratch", QList<Shown>{
                         {"-5 and -2.5", "-5", 0, "number"},
                         {"-5 and -2.5", "-2.5", 0, "number"},
                         {"set color to #ff8800", "#ff8800", 0, "number"},
                         {"// note\nx", "// note", 0, "comment"},
                         {"// note\nx", "\n", 0, ""},
                         {"/* a\nb */", "/* a\nb */", 0, "comment"},
                     });
    // Keywords are found inside longer words: random contains "and", and score contains "or". The
    // phrase "x position" needs exactly one space, and "e ^" is matched when the 2 follows
    // directly but not after a further space. A name before = or <- is meta, without the operator.
    check("scratch", QList<Found>{
                         {"say (x position)", "built_in", "x position"},
                         {"say (x position)", "keyword", "x"},
                         {"say (x position)", "keyword", "position"},
                         {"say (x  position)", "built_in", "x position", false},
                         {"say (e ^2)", "built_in", "e ^"},
                         {"say (e ^ 2)", "built_in", "e ^", false},
                         {"random", "keyword", "and"},
                         {"score", "keyword", "or"},
                         {"a < b", "keyword", "<"},
                         {"forever", "function", "forever"},
                         {"forever", "keyword", "forever"},
                         {"score = 1", "meta", "score"},
                         {"score <- 1", "meta", "score"},
                     });
}

// Keywords and REM comments ignore case, and the # sign serves both dates and directives.
TEST_F(SecondGroupEdgeCases, VisualBasic) {
    // REM must be a whole word, so Remark is plain. An apostrophe starts a comment inside a string
    // too: "it's" loses its colour up to the apostrophe. In the #If example the string runs from
    // the first # to the one that begins #End, so Then is a string and End, which lies behind it,
    // is a keyword.
    check("vb", QList<Shown>{
                    {"dim DIM Dim", "dim", 0, "keyword"},
                    {"dim DIM Dim", "DIM", 0, "keyword"},
                    {"dim DIM Dim", "Dim", 0, "keyword"},
                    {"' note\nx", "' note", 0, "comment"},
                    {"' note\nx", "\n", 0, ""},
                    {"REM old\nrem old\nRemark", "REM old", 0, "comment"},
                    {"REM old\nrem old\nRemark", "rem old", 0, "comment"},
                    {"REM old\nrem old\nRemark", "Remark", 0, ""},
                    {"x = \"it's\"\n", "'s\"", 0, "comment"},
                    {"x = \"it's\"\n", "\"it", 0, ""},
                    {"d = #1/1/2020#", "#1/1/2020#", 0, "string"},
                    // An undated "#" pairs with the next one, over lines.
                    {"#If DEBUG Then\nx = 1\n#End If\n", "Then", 0, "string"},
                    {"#If DEBUG Then\nx = 1\n#End If\n", "End", 0, "keyword"},
                    {"<Serializable>", "<Serializable>", 0, "meta"},
                    {"Retry:\nx", "Retry:", 0, "meta"},
                });
    // The whole line #If DEBUG Then does have a meta match, but the string starts at the same #
    // and is painted after it. Then has no keyword match of its own, so its string colour hides
    // nothing but that directive.
    check("vb", QList<Found>{
                    {"''' <summary>\nx", "comment.doc", "''' <summary>\n"},
                    {"#If DEBUG Then\nx = 1\n#End If\n", "meta", "#If DEBUG Then"},
                    {"#If DEBUG Then\nx = 1\n#End If\n", "meta", "#End If"},
                    {"#If DEBUG Then\nx = 1\n#End If\n", "keyword", "Then", false},
                });
}
}
