/*
 * Checks the set of languages that a CodeHighlighter offers, from lookup to coloured text. The
 * first tests compare the registered ids with a fixed list and resolve fence words to table names.
 * Another builds a second highlighter beside a living one and expects the same tables back. The
 * last runs a short sample of each language through highlight and looks for a colour that is not a
 * plain text colour. A new language needs an entry both in registeredIds and in the samples,
 * because their sizes are compared.
 */
#include "core/Extensions/AttributedStringKey.h"
#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/ColorExtensions.h"
#include "core/highlighter/GitHubLightTheme.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>

#include <memory>
#include <utility>

namespace {
const QStringList &registeredIds() {
    static const QStringList ids{"swift", "php",      "javascript", "sql",     "python",  "c",     "cpp",    "java",
                                 "go",    "rust",     "csharp",     "kotlin",  "r",       "ruby",  "matlab", "dart",
                                 "vb",    "assembly", "scratch",    "groovy",  "objectivec", "scala", "bash", "haskell",
                                 "erlang", "perl",    "lua",        "clojure", "html",    "json",  "xml",    "css",
                                 "sh",    "ts",       "lisp",       "mermaid"};
    return ids;
}

QString nameFor(const CodeHighlighter &highlighter, const QString &word) {
    const auto table = highlighter.getLanguage(word);
    return table ? table->name : QStringLiteral("<none>");
}

TEST(LanguageRegistrationsTest, TheThirtySixIdsAndNoAlias) {
    const CodeHighlighter highlighter;
    QStringList ids = highlighter.getLanguages();
    ids.sort();
    // This is a copy, because registeredIds hands out a constant list that the other tests share.
    // Both sides are sorted, so the order in which getLanguages returns the ids is not checked.
    QStringList expected = registeredIds();
    expected.sort();
    EXPECT_EQ(ids, expected);
    EXPECT_FALSE(ids.contains(QStringLiteral("js")));
    EXPECT_FALSE(ids.contains(QStringLiteral("typescript")));
}

// Where two tables claim a word, the fixed order decides: an id before any alias, and a later
// alias over an earlier one.
TEST(LanguageRegistrationsTest, FenceWordsResolveByTheFixedOrder) {
    const CodeHighlighter highlighter;
    // Besides the clashes, the cases fix how words are compared. JS, Js and js all reach
    // JavaScript, so letter case does not matter there. typescriptx finds nothing, so a known word
    // at the start is not enough. c# finds nothing although C# is a table's name, so a name alone
    // does not make a fence word.
    const QList<std::pair<const char *, const char *>> cases{
        {"m", "Objective-C"},     {"M", "Objective-C"},       {"matlab", "MATLAB"},
        {"sh", "Shell"},          {"shell", "Shell"},         {"zsh", "Shell"},
        {"bash", "Bash"},         {"Bash", "Bash"},           {"R", "R"},
        {"r", "R"},               {"ts", "TypeScript"},       {"tsx", "TypeScript"},
        {"typescript", "TypeScript"}, {"JS", "JavaScript"},   {"js", "JavaScript"},
        {"Js", "JavaScript"},     {"Python", "Python"},       {"python", "Python"},
        {"c++", "C++"},           {"h++", "C++"},             {"objective-c", "Objective-C"},
        {"obj-c", "Objective-C"}, {"vb.net", "Visual Basic"}, {"common-lisp", "Lisp"},
        {"emacs-lisp", "Lisp"},   {"c", "C"},                 {"h", "C"},
        {"cs", "C#"},             {"rs", "Rust"},             {"plist", "XML"},
        {"mmd", "Mermaid"},       {"edn", "Clojure"},         {"jsp", "Java"},
        {"sb3", "Scratch"},       {"c#", "<none>"},           {"", "<none>"},
        {"typescriptx", "<none>"},
    };
    for (const auto &[word, name] : cases)
        EXPECT_EQ(nameFor(highlighter, QString::fromUtf8(word)), QString::fromUtf8(name)) << word;
}

TEST(LanguageRegistrationsTest, ALaterHighlighterRegistersNothingAgain) {
    // The first highlighter stays alive until the test ends, so the second is built while the
    // first still exists. swift is looked up by id and zsh by alias, which covers both ways to a
    // table.
    const auto first = std::make_unique<CodeHighlighter>();
    const auto swift = first->getLanguage(QStringLiteral("swift"));
    const auto shell = first->getLanguage(QStringLiteral("zsh"));
    const QStringList ids = first->getLanguages();
    const CodeHighlighter second;
    EXPECT_EQ(second.getLanguage(QStringLiteral("swift")), swift);
    EXPECT_EQ(second.getLanguage(QStringLiteral("zsh")), shell);
    EXPECT_EQ(second.getLanguages().size(), ids.size());
}

// A short block of each language: the real matching, keyword lists and theme together must
// give it at least one colour of the theme's own.
TEST(LanguageRegistrationsTest, EveryLanguageColoursASample) {
    const HighlightStyle style = GitHubLightTheme::make(QStringLiteral("Monospace"), 13);
    // The braces matter: with round brackets the line would be read as the declaration of a
    // function with a parameter named style.
    const CodeHighlighter highlighter{CodeHighlighter::Options(style)};
    const QList<std::pair<const char *, const char *>> samples{
        {"swift", "let x = 1 // count\n"},
        {"php", "<?php echo \"hi\"; ?>"},
        {"javascript", "const x = 1; // note\n"},
        {"sql", "SELECT * FROM t WHERE id = 1;"},
        {"python", "def f(x):\n    return 1\n"},
        {"c", "int main(void) { return 0; }"},
        {"cpp", "#include <vector>\nint x = 1;"},
        {"java", "public class A { int x = 1; }"},
        {"go", "func main() { fmt.Println(\"x\") }"},
        {"rust", "fn main() { let x = 1; }"},
        {"csharp", "public class A { int x = 1; }"},
        {"kotlin", "fun main() { val x = 1 }"},
        {"r", "x <- c(1, 2) # note\n"},
        {"ruby", "def f\n  puts \"x\"\nend"},
        {"matlab", "function y = f(x)\n  y = 1; % note\nend"},
        {"dart", "void main() { print('x'); }"},
        {"vb", "Dim x As Integer = 1"},
        {"assembly", "mov eax, 1 ; note\n"},
        {"scratch", "when green flag clicked\nsay \"hi\""},
        {"groovy", "def x = 1 // note\n"},
        {"objectivec", "@interface A : NSObject\n@end"},
        {"scala", "val x = 1 // note\n"},
        {"bash", "echo \"$HOME\" # note\n"},
        {"haskell", "main = putStrLn \"x\" -- note\n"},
        {"erlang", "-module(x).\nf() -> 1."},
        {"perl", "my $x = 1; # note\n"},
        {"lua", "local x = 1 -- note\n"},
        {"clojure", "(defn f [x] (+ x 1))"},
        {"html", "<div class=\"x\">hi</div>"},
        {"json", "{\"a\": 1, \"b\": true}"},
        {"xml", "<a b=\"1\"/>"},
        {"css", "a { color: red; }"},
        {"sh", "echo \"$HOME\" # note\n"},
        {"ts", "let x: number = 1;"},
        {"lisp", "(defun f (x) (+ x 1))"},
        {"mermaid", "graph TD\nA --> B"},
    };
    // Only the sizes are compared, which is enough to notice a language added without a sample.
    ASSERT_EQ(samples.size(), registeredIds().size());
    for (const auto &[id, code] : samples) {
        const AttributedString coloured = highlighter.highlight(QString::fromUtf8(code), QString::fromUtf8(id));
        bool themed = false;
        coloured.enumerateAttribute(AttributedStringKey::foregroundColor, TextRange(0, coloured.length()),
                                    [&](const QVariant &value, TextRange, bool &stop) {
                                        // A value that holds no colour converts to an invalid
                                        // QColor, which the next test rejects.
                                        const QColor colour = value.value<QColor>();
                                        themed = colour.isValid() && colour != style.foregroundColor
                                                 && colour != labelColor();
                                        // Stopping here is needed for the result as well as for
                                        // speed. themed is overwritten at each run of text, so
                                        // without the stop a plain run after a coloured one would
                                        // set it back to false.
                                        stop = themed;
                                    });
        EXPECT_TRUE(themed) << id;
    }
}
}
