/*
 * Compares language tables with facts written down separately: names, aliases, word counts, mode
 * counts and which patterns compile. allTables lists the facts for 17 tables, and two
 * parameterised tests run once for each entry, building a fresh table through its make function.
 * The plain tests after them look at details that counts cannot show, such as words shared by two
 * classes, rules shared between tables and the exact text of some patterns. Any deliberate change
 * to a table's words or modes has to be matched by a change to its numbers here.
 */
#include "core/highlighter/Languages/AssemblyLanguage.h"
#include "core/highlighter/Languages/CLanguage.h"
#include "core/highlighter/Languages/CSSLanguage.h"
#include "core/highlighter/Languages/GoLanguage.h"
#include "core/highlighter/Languages/HaskellLanguage.h"
#include "core/highlighter/Languages/JavaScriptLanguage.h"
#include "core/highlighter/Languages/JsonLanguage.h"
#include "core/highlighter/Languages/KotlinLanguage.h"
#include "core/highlighter/Languages/LispLanguage.h"
#include "core/highlighter/Languages/ObjectiveCLanguage.h"
#include "core/highlighter/Languages/PHPLanguage.h"
#include "core/highlighter/Languages/PerlLanguage.h"
#include "core/highlighter/Languages/PythonLanguage.h"
#include "core/highlighter/Languages/RLanguage.h"
#include "core/highlighter/Languages/RubyLanguage.h"
#include "core/highlighter/Languages/SQLLanguage.h"
#include "core/highlighter/Languages/ShellLanguage.h"

#include "core/highlighter/CommonModes.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The tables are long lists copied in as data; these checks catch a word or a mode
// lost or added on the way, and a pattern that stopped compiling.

namespace {
// Expected contents of one table. It stores a function that makes the table rather than the table
// itself, because the entries are copied out of an initializer list and a unique_ptr cannot be
// copied.
struct TableFacts {
    const char *label;
    std::function<std::unique_ptr<LanguageDefinition>()> make;
    QString name;
    QStringList aliases;
    bool caseInsensitive;
    // Counts are list sizes, so a word repeated within a class counts each time. A class may be
    // present with no words, like Assembly's literal, and must still be listed.
    std::vector<std::pair<QString, int>> classes; // name and word count, in stored order
    int modes;
    // The entry 23 for Ruby means contains.at(22). Adding or removing a mode before a listed one
    // shifts these numbers as well as the mode count.
    QList<int> endsThatDoNotCompile; // 1-based mode numbers
};

// The lambda makes a unique_ptr to the concrete table, and std::function converts it to a pointer
// to LanguageDefinition. That lets tables of different types share one field type.
template <typename T> std::function<std::unique_ptr<LanguageDefinition>()> maker() {
    return [] { return std::make_unique<T>(); };
}

const std::vector<TableFacts> &allTables() {
    // Being local to the function, the list is built when first asked for, so the suite set up
    // further down does not depend on the order in which globals are initialised.
    static const std::vector<TableFacts> tables = {
        {"PHP", maker<PHPLanguage>(), "PHP", {"php"}, false,
         {{"keyword", 79}, {"literal", 6}, {"built_in", 83}}, 14, {}},
        {"JavaScript", maker<JavaScriptLanguage>(), "JavaScript", {"js", "jsx", "mjs", "cjs"}, false,
         {{"keyword", 41}, {"literal", 6}, {"built_in", 57}}, 10, {}},
        {"SQL", maker<SQLLanguage>(), "SQL", {"sql", "mysql", "postgresql", "sqlite"}, true,
         {{"keyword", 107}, {"built_in", 60}, {"type", 41}, {"literal", 4}}, 12, {}},
        {"Python", maker<PythonLanguage>(), "Python", {"py", "gyp", "ipython"}, false,
         {{"keyword", 34}, {"literal", 3}, {"built_in", 138}}, 16, {}},
        {"C", maker<CLanguage>(), "C", {"c", "h"}, false,
         {{"keyword", 44}, {"literal", 3}, {"built_in", 100}}, 12, {}},
        {"Go", maker<GoLanguage>(), "Go", {"go", "golang"}, false,
         {{"keyword", 25}, {"literal", 4}, {"built_in", 204}}, 15, {}},
        {"Kotlin", maker<KotlinLanguage>(), "Kotlin", {"kt", "kts"}, false,
         {{"keyword", 110}, {"literal", 3}, {"built_in", 163}}, 16, {}},
        {"R", maker<RLanguage>(), "R", {"r", "R"}, false,
         {{"keyword", 15}, {"literal", 10}, {"built_in", 369}}, 15, {}},
        {"Ruby", maker<RubyLanguage>(), "Ruby",
         {"rb", "ruby", "rbw", "rake", "gemspec", "podspec", "thor", "irb"}, false,
         {{"keyword", 38}, {"literal", 3}, {"built_in", 406}}, 40, {23}},
        {"Assembly", maker<AssemblyLanguage>(), "Assembly", {"asm", "asm86", "nasm", "masm", "gas"}, true,
         {{"keyword", 381}, {"literal", 0}, {"built_in", 227}}, 24, {}},
        {"ObjectiveC", maker<ObjectiveCLanguage>(), "Objective-C",
         {"objc", "objective-c", "objectivec", "obj-c", "m", "mm"}, false,
         {{"keyword", 115}, {"literal", 7}, {"built_in", 291}}, 22, {}},
        {"Haskell", maker<HaskellLanguage>(), "Haskell", {"haskell", "hs"}, false,
         {{"keyword", 44}, {"literal", 2}, {"built_in", 445}}, 19, {}},
        {"Perl", maker<PerlLanguage>(), "Perl", {"perl", "pl", "pm"}, false,
         {{"keyword", 102}, {"literal", 1}, {"built_in", 403}}, 38, {24, 25}},
        {"JSON", maker<JsonLanguage>(), "JSON", {"json", "jsonc"}, false, {{"literal", 3}}, 6, {}},
        {"CSS", maker<CSSLanguage>(), "CSS", {"css"}, true,
         {{"keyword", 21}, {"literal", 56}, {"built_in", 426}}, 21, {}},
        {"Lisp", maker<LispLanguage>(), "Lisp", {"lisp", "cl", "common-lisp", "elisp", "emacs-lisp"}, true,
         {{"keyword", 131}, {"literal", 2}, {"built_in", 508}}, 25, {}},
        {"Shell", maker<ShellLanguage>(), "Shell", {"sh", "shell", "zsh", "ksh", "dash"}, false,
         {{"keyword", 58}, {"literal", 2}, {"built_in", 348}}, 19, {3}},
    };
    return tables;
}

class LanguageTableTest : public testing::TestWithParam<TableFacts> {};

TEST_P(LanguageTableTest, HoldsItsListedWordsAndModes) {
    const TableFacts &facts = GetParam();
    const auto table = facts.make();
    EXPECT_EQ(table->name, facts.name);
    // This must stop the test on failure, because the next line reads the optional's value.
    ASSERT_TRUE(table->aliases.has_value());
    EXPECT_EQ(*table->aliases, facts.aliases);
    EXPECT_EQ(table->caseInsensitive, facts.caseInsensitive);

    ASSERT_TRUE(table->keywords.has_value());
    // The loop indexes the expected classes by the table's own positions, so unequal sizes must
    // end the test before it reads past the end.
    ASSERT_EQ(table->keywords->size(), qsizetype(facts.classes.size()));
    for (qsizetype i = 0; i < table->keywords->size(); ++i) {
        const KeywordClass &keywordClass = table->keywords->at(i);
        EXPECT_EQ(keywordClass.name, facts.classes[i].first);
        EXPECT_EQ(keywordClass.words.size(), facts.classes[i].second) << keywordClass.name.toStdString();
        // The count alone would not reveal an empty entry, since that counts as a word too.
        for (const QString &word : keywordClass.words)
            EXPECT_TRUE(!word.isEmpty() && !word.contains(u' ')) << keywordClass.name.toStdString();
    }

    // Counts the top-level modes only. The next test expects none of them to hold modes of their
    // own, so together the two cover the whole table.
    EXPECT_EQ(table->contains.size(), facts.modes);
}

// An end pattern may refer to a group captured by its begin pattern. Compiled alone it has no such
// group, so it fails and endRegex gives null. The facts name the modes where this is expected.
TEST_P(LanguageTableTest, PatternsCompileExceptEndsThatReferToTheBeginsGroups) {
    const TableFacts &facts = GetParam();
    const auto table = facts.make();
    for (qsizetype i = 0; i < table->contains.size(); ++i) {
        const Mode &mode = table->contains.at(i);
        const int number = int(i + 1);
        SCOPED_TRACE(testing::Message() << "mode " << number);
        // The modes form a flat list: each one names a scope and has neither keywords nor nested
        // modes.
        EXPECT_TRUE(mode.scope.has_value());
        EXPECT_FALSE(mode.keywords.has_value());
        EXPECT_FALSE(mode.contains.has_value());
        // The message on the next line reads the begin pattern, so a missing one has to end the
        // test here.
        ASSERT_TRUE(mode.begin.has_value());
        EXPECT_NE(mode.beginRegex(), nullptr) << mode.begin->toStdString();
        // The list is checked both ways: a listed end that does compile fails the test, just as an
        // unlisted one that does not. A mode without an end has nothing to check.
        if (facts.endsThatDoNotCompile.contains(number)) {
            ASSERT_TRUE(mode.end.has_value());
            EXPECT_EQ(mode.endRegex(), nullptr) << mode.end->toStdString();
        } else if (mode.end) {
            EXPECT_NE(mode.endRegex(), nullptr) << mode.end->toStdString();
        }
    }
}

// The label becomes part of the test's name, where googletest does not accept a hyphen. That is
// why Objective-C has a label that differs from its name.
INSTANTIATE_TEST_SUITE_P(AllTables, LanguageTableTest, testing::ValuesIn(allTables()),
                         [](const testing::TestParamInfo<TableFacts> &info) { return info.param.label; });

// The table must have keywords. The result points into the table, so it must not be kept longer
// than the table lives.
const Keywords &keywordsOf(const LanguageDefinition &table) { return *table.keywords; }

// Returns a copy, so the words stay usable after a temporary table such as ObjectiveCLanguage() is
// gone. A class name that is not found gives an empty list, which makes the comparisons below fail
// instead of pass.
QStringList wordsOf(const LanguageDefinition &table, const QString &className) {
    for (const KeywordClass &keywordClass : keywordsOf(table))
        if (keywordClass.name == className)
            return keywordClass.words;
    return {};
}

// Finds the words that both classes list. When the table ignores case, both lists are lowered
// first, so NULL in one and null in the other would count as shared, and expected words must be
// written in lower case. Repeats inside one class collapse in the sets.
QSet<QString> sharedWords(const LanguageDefinition &table, const QString &a, const QString &b) {
    // Takes its list by value, so lowering the words leaves the table alone.
    const auto fold = [&](QStringList words) {
        if (table.caseInsensitive)
            for (QString &word : words)
                word = word.toLower();
        return QSet<QString>(words.begin(), words.end());
    };
    return fold(wordsOf(table, a)).intersect(fold(wordsOf(table, b)));
}

int countStartingWith(const QStringList &words, QChar first) {
    return int(std::count_if(words.begin(), words.end(), [&](const QString &w) { return w.startsWith(first); }));
}

// Words that two classes of one table both list decide colours; the numbers here are the
// ones the tables are known to have, so a lost duplicate shows.
TEST(LanguageTablesTest, WordsListedInTwoClasses) {
    EXPECT_EQ(sharedWords(PHPLanguage(), "keyword", "built_in"), QSet<QString>{"static"});
    EXPECT_EQ(sharedWords(JavaScriptLanguage(), "keyword", "built_in"), QSet<QString>{"this"});
    const SQLLanguage sql;
    EXPECT_EQ(sharedWords(sql, "keyword", "literal"), QSet<QString>{"null"});
    EXPECT_EQ(sharedWords(sql, "keyword", "type"), QSet<QString>{"set"});
    // The extra round brackets keep the macro from taking the commas between the words as
    // separators of its own arguments. Sets of a single word do not need them.
    EXPECT_EQ(sharedWords(sql, "keyword", "built_in"), (QSet<QString>{"replace", "left", "right", "truncate"}));
    EXPECT_EQ(sharedWords(sql, "built_in", "type"), (QSet<QString>{"char", "year"}));
    EXPECT_EQ(sharedWords(RLanguage(), "keyword", "built_in"), (QSet<QString>{"library", "require"}));
    EXPECT_EQ(sharedWords(RubyLanguage(), "keyword", "built_in"), (QSet<QString>{"class", "next", "then"}));
    EXPECT_EQ(sharedWords(ObjectiveCLanguage(), "keyword", "literal"),
              (QSet<QString>{"YES", "NO", "nil", "Nil", "NULL"}));
    EXPECT_EQ(sharedWords(HaskellLanguage(), "keyword", "built_in"),
              (QSet<QString>{"case", "do", "else", "if", "in", "let", "of", "then", "where"}));
    // Long overlaps are checked by size only, so exchanging one shared word for another would go
    // unnoticed.
    EXPECT_EQ(sharedWords(PerlLanguage(), "keyword", "built_in").size(), 40);
    EXPECT_EQ(sharedWords(PerlLanguage(), "keyword", "literal"), QSet<QString>{"undef"});
    EXPECT_EQ(sharedWords(CSSLanguage(), "literal", "built_in"), QSet<QString>{"background"});
    EXPECT_EQ(sharedWords(LispLanguage(), "keyword", "built_in"),
              (QSet<QString>{"cerror", "error", "in-package", "signal", "values", "warn"}));
    EXPECT_EQ(sharedWords(ShellLanguage(), "keyword", "built_in").size(), 32);
    EXPECT_EQ(sharedWords(ShellLanguage(), "keyword", "literal"), (QSet<QString>{"true", "false"}));
    EXPECT_EQ(sharedWords(ShellLanguage(), "literal", "built_in"), (QSet<QString>{"true", "false"}));

    // Counts the words that carry their sign as part of the word. In CSS, 14 of the 21 keywords
    // start with @ and one with !, which leaves six without either.
    EXPECT_EQ(countStartingWith(wordsOf(ObjectiveCLanguage(), "keyword"), u'@'), 23);
    EXPECT_EQ(countStartingWith(wordsOf(CSSLanguage(), "keyword"), u'@'), 14);
    EXPECT_EQ(countStartingWith(wordsOf(CSSLanguage(), "keyword"), u'!'), 1);
}

// Rules that several tables take from the shared set must be those very rules, not copies.
TEST(LanguageTablesTest, SharedModesAreTheSharedRules) {
    const PythonLanguage python;
    // Compares the compiled patterns as pointers, so an equal pattern compiled separately would
    // still fail. Positions count from 0 here, so at(8) is the mode that the pattern test reports
    // as mode 9.
    EXPECT_EQ(python.contains.at(8).beginRegex(), CommonModes::stringDouble().beginRegex());
    EXPECT_EQ(python.contains.at(9).beginRegex(), CommonModes::stringSingle().beginRegex());
    EXPECT_EQ(python.contains.at(12).beginRegex(), CommonModes::number().beginRegex());
    EXPECT_EQ(ShellLanguage().contains.at(10).beginRegex(), CommonModes::stringSingle().beginRegex());
}

// Line-feed characters inside patterns are real line feeds, not the two characters "\n".
TEST(LanguageTablesTest, LineFeedsInPatterns) {
    // A regex engine treats the escape and the real character alike, so matching could not tell
    // them apart. Only comparing the pattern's text does.
    const PHPLanguage php;
    EXPECT_EQ(*php.contains.at(1).begin, QStringLiteral("//[^\n]*"));
    EXPECT_EQ(*php.contains.at(2).begin, QStringLiteral("#[^\n]*"));
    EXPECT_EQ(*JavaScriptLanguage().contains.at(0).end, QStringLiteral("\n"));
}
}
