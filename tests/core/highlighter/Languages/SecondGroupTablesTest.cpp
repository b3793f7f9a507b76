/*
 * Checks language tables against figures written down by hand: name, aliases, case flag, number of
 * modes and the size of each word class. One shared list of expectations drives the first two
 * tests, and each row carries a factory, so a test builds its own table instead of sharing one.
 * The first test counts, the second compiles the patterns of each mode. The third sets Bash beside
 * Shell, which has no row of its own in the list, so it is covered only through that comparison.
 */
#include "core/RegularExpression.h"
#include "core/highlighter/Languages/BashLanguage.h"
#include "core/highlighter/Languages/CSharpLanguage.h"
#include "core/highlighter/Languages/ClojureLanguage.h"
#include "core/highlighter/Languages/CppLanguage.h"
#include "core/highlighter/Languages/DartLanguage.h"
#include "core/highlighter/Languages/ErlangLanguage.h"
#include "core/highlighter/Languages/GroovyLanguage.h"
#include "core/highlighter/Languages/HTMLLanguage.h"
#include "core/highlighter/Languages/JavaLanguage.h"
#include "core/highlighter/Languages/LuaLanguage.h"
#include "core/highlighter/Languages/MatlabLanguage.h"
#include "core/highlighter/Languages/MermaidLanguage.h"
#include "core/highlighter/Languages/RustLanguage.h"
#include "core/highlighter/Languages/ShellLanguage.h"
#include "core/highlighter/Languages/ScalaLanguage.h"
#include "core/highlighter/Languages/ScratchLanguage.h"
#include "core/highlighter/Languages/SwiftLanguage.h"
#include "core/highlighter/Languages/TypeScriptLanguage.h"
#include "core/highlighter/Languages/VbLanguage.h"
#include "core/highlighter/Languages/XmlLanguage.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

// The tables are long hand-copied lists; these figures catch a word or a mode lost or doubled.
namespace {
// Expected size of one keyword class. Rows are matched to the table's classes by position, so
// their order in the list has to be the order in the table.
struct ClassFigures {
    const char *name;
    // Total entries, repeats included. In the HTML row 283 words with 243 distinct means that 40
    // entries repeat an earlier one.
    qsizetype words;
    qsizetype distinct; // -1 where repeats are not counted
};
using Figures = QList<ClassFigures>;

// One row per language. Adding or removing a word, alias or mode in a language table means
// changing its row here as well.
struct TableFigures {
    // Builds the table on demand, so constructing the list itself creates no language definition.
    std::function<std::unique_ptr<LanguageDefinition>()> make;
    const char *name;
    QStringList aliases;
    bool caseInsensitive;
    // Counts the top-level entries of the table's mode list.
    qsizetype modes;
    // No value means that the table has no keywords at all, as for XML. That differs from HTML,
    // whose keyword and literal classes exist but hold 0 words.
    std::optional<Figures> classes;
};

// Gives every table type the same signature, returning the base pointer, so that each
// instantiation fits the factory field of a row.
template <typename Table> std::unique_ptr<LanguageDefinition> make() { return std::make_unique<Table>(); }

const QList<TableFigures> &tables() {
    // Built on the first call and kept for the rest of the run, so the tests read the same list by
    // reference.
    static const QList<TableFigures> all{
        {make<CppLanguage>, "C++", {"cpp", "cc", "cxx", "c++", "hpp", "hh", "hxx", "h++"}, false, 25, Figures{{"keyword", 90, -1}, {"literal", 4, -1}, {"built_in", 119, -1}}},
        {make<JavaLanguage>, "Java", {"java", "jsp"}, false, 17, Figures{{"keyword", 64, -1}, {"literal", 3, -1}, {"built_in", 136, -1}}},
        {make<LuaLanguage>, "Lua", {"lua"}, false, 20, Figures{{"keyword", 22, -1}, {"literal", 3, -1}, {"built_in", 327, -1}}},
        {make<GroovyLanguage>, "Groovy", {"groovy", "gvy", "gy", "gsh"}, false, 24, Figures{{"keyword", 62, -1}, {"literal", 3, -1}, {"built_in", 310, -1}}},
        {make<TypeScriptLanguage>, "TypeScript", {"typescript", "ts", "tsx"}, false, 27, Figures{{"keyword", 91, -1}, {"literal", 6, -1}, {"built_in", 339, -1}}},
        {make<ClojureLanguage>, "Clojure", {"clojure", "clj", "cljs", "cljc", "edn"}, false, 20, Figures{{"keyword", 123, -1}, {"literal", 3, -1}, {"built_in", 440, -1}}},
        {make<ScalaLanguage>, "Scala", {"scala", "sc"}, false, 22, Figures{{"keyword", 54, -1}, {"literal", 3, -1}, {"built_in", 318, -1}}},
        {make<DartLanguage>, "Dart", {"dart"}, false, 21, Figures{{"keyword", 70, -1}, {"literal", 3, -1}, {"built_in", 263, -1}}},
        {make<HTMLLanguage>, "HTML", {"html", "htm", "xhtml"}, true, 15, Figures{{"keyword", 0, -1}, {"literal", 0, -1}, {"built_in", 283, 243}}},
        {make<CSharpLanguage>, "C#", {"csharp", "cs"}, false, 20, Figures{{"keyword", 100, -1}, {"literal", 3, -1}, {"built_in", 143, -1}}},
        {make<MermaidLanguage>, "Mermaid", {"mermaid", "mmd"}, false, 33, Figures{{"keyword", 133, 121}, {"literal", 3, -1}, {"built_in", 141, 137}}},
        {make<MatlabLanguage>, "MATLAB", {"matlab", "m"}, false, 15, Figures{{"keyword", 25, -1}, {"literal", 8, -1}, {"built_in", 472, 458}}},
        {make<SwiftLanguage>, "Swift", {"swift"}, false, 13, Figures{{"keyword", 36, -1}, {"modifier", 17, -1}, {"literal", 5, -1}, {"built_in", 16, -1}}},
        {make<ErlangLanguage>, "Erlang", {"erlang", "erl"}, false, 14, Figures{{"keyword", 54, -1}, {"literal", 2, -1}, {"built_in", 422, 362}}},
        {make<BashLanguage>, "Bash", {"bash", "sh", "shell", "zsh"}, false, 19, Figures{{"keyword", 58, 56}, {"literal", 2, -1}, {"built_in", 348, 328}}},
        {make<RustLanguage>, "Rust", {"rs"}, false, 26, Figures{{"keyword", 51, -1}, {"literal", 2, -1}, {"built_in", 178, 177}}},
        {make<XmlLanguage>, "XML", {"xml", "xsd", "xsl", "xslt", "svg", "plist"}, false, 11, std::nullopt},
        {make<ScratchLanguage>, "Scratch", {"scratch", "sb3"}, false, 12, Figures{{"keyword", 149, 141}, {"literal", 2, -1}, {"built_in", 95, 94}}},
        {make<VbLanguage>, "Visual Basic", {"vb", "vba", "vbnet", "vb.net"}, true, 16, Figures{{"keyword", 157, -1}, {"literal", 7, -1}, {"built_in", 311, 299}}},
    };
    return all;
}

// The EXPECT checks let the loop go on and gather several differences, while a failed ASSERT
// leaves the whole test, and the languages after it in the list go unchecked.
TEST(SecondGroupTablesTest, FiguresMatchTheTables) {
    for (const TableFigures &expected : tables()) {
        const auto table = expected.make();
        // Adds the language to each failure message below, as the loop would otherwise report the
        // same source line for all of them.
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(table->name, QString::fromUtf8(expected.name));
        // Has to stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(table->aliases.has_value());
        EXPECT_EQ(*table->aliases, expected.aliases);
        EXPECT_EQ(table->caseInsensitive, expected.caseInsensitive);
        EXPECT_EQ(table->contains.size(), expected.modes);
        // Both sides must agree on having keywords before either is read. For XML both are absent
        // and the row ends at the check below.
        ASSERT_EQ(table->keywords.has_value(), expected.classes.has_value());
        if (!expected.classes)
            continue;
        // Equal sizes are required first, since the loop takes its bound from the expected list
        // and indexes the actual one with it.
        ASSERT_EQ(table->keywords->size(), expected.classes->size());
        for (qsizetype i = 0; i < expected.classes->size(); ++i) {
            const KeywordClass &actual = table->keywords->at(i);
            const ClassFigures &figures = expected.classes->at(i);
            SCOPED_TRACE(figures.name);
            EXPECT_EQ(actual.name, QString::fromUtf8(figures.name));
            // Catches a word lost or added, but not one lost while another is doubled; the
            // distinct count covers that where it is given.
            EXPECT_EQ(actual.words.size(), figures.words);
            // A set drops the repeats: the Bash keywords are 58 entries but 56 different words, so
            // both numbers have to hold. At -1 this check is left out.
            if (figures.distinct >= 0) {
                EXPECT_EQ(QSet<QString>(actual.words.begin(), actual.words.end()).size(), figures.distinct);
            }
            // An empty entry would count towards the totals like a real word, so it is looked for
            // separately.
            for (const QString &word : actual.words)
                EXPECT_FALSE(word.isEmpty());
        }
    }
}

// Every pattern compiles, except the here-document end, whose back reference names a group of
// its begin pattern.
TEST(SecondGroupTablesTest, PatternsCompileExceptTheHereDocumentEnd) {
    for (const TableFigures &expected : tables()) {
        const auto table = expected.make();
        for (qsizetype i = 0; i < table->contains.size(); ++i) {
            const Mode &mode = table->contains.at(i);
            // Modes are numbered from 1 in messages, so the entry at index 2 is reported as "mode
            // 3".
            SCOPED_TRACE(QStringLiteral("%1 mode %2").arg(QString::fromUtf8(expected.name)).arg(i + 1).toStdString());
            EXPECT_TRUE(mode.scope.has_value());
            // Guards the dereference in the failure message of the next check.
            ASSERT_TRUE(mode.begin.has_value());
            EXPECT_NE(mode.beginRegex(), nullptr) << mode.begin->toStdString();
            // Modes in these tables are flat: none brings keywords or nested modes of its own.
            EXPECT_FALSE(mode.keywords.has_value());
            EXPECT_FALSE(mode.contains.has_value());
            // The exception is tied to a position, the third mode of Bash. A mode inserted before
            // it in that table moves it, and this index has to move too.
            const bool hereDocumentEnd = table->name == QStringLiteral("Bash") && i == 2;
            if (hereDocumentEnd) {
                EXPECT_EQ(mode.end, QStringLiteral("^\\2$"));
                // Compiled on its own, the pattern has no second group for \2 to refer to, so no
                // expression comes back. The text is compared above so that a null result cannot
                // hide some other broken pattern.
                EXPECT_EQ(mode.endRegex(), nullptr);
            } else if (mode.end) {
                // A mode without an end pattern passes without this check.
                EXPECT_NE(mode.endRegex(), nullptr) << mode.end->toStdString();
            }
        }
    }
}

// Shell is the Bash table under its own name and aliases: both keep the same keywords and modes.
TEST(SecondGroupTablesTest, BashAndShellShareTheirKeywordsAndModes) {
    const BashLanguage bash;
    const ShellLanguage shell;
    // Compares the classes whole, with their names, words and order.
    EXPECT_EQ(bash.keywords, shell.keywords);
    // The loop indexes both lists with one counter, so a difference in length must end the test
    // here.
    ASSERT_EQ(bash.contains.size(), shell.contains.size());
    for (qsizetype i = 0; i < bash.contains.size(); ++i) {
        // Scope, begin and end are compared one by one, so a failure tells which part of which
        // mode differs; the number printed counts from 1.
        EXPECT_EQ(bash.contains.at(i).scope, shell.contains.at(i).scope) << i + 1;
        EXPECT_EQ(bash.contains.at(i).begin, shell.contains.at(i).begin) << i + 1;
        EXPECT_EQ(bash.contains.at(i).end, shell.contains.at(i).end) << i + 1;
    }
}
}
