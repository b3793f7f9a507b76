/*
 * Checks how ids and aliases resolve to language tables, and how a highlighter holds and replaces
 * its style. Tables go in through registerLanguage() and come back from getLanguage() as shared
 * pointers, with null for a failed lookup. The registry belongs to all CodeHighlighter objects
 * together, so what the first test registers through one object can be found through the next.
 */
#include "core/highlighter/CodeHighlighter.h"
#include "tests/core/highlighter/FixtureLanguages.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Sets only the name and the aliases, which is enough to tell by name which table a lookup
// returned.
struct NamedLanguage : LanguageDefinition {
    NamedLanguage(const QString &displayName, QStringList aliasList) {
        name = displayName;
        aliases = std::move(aliasList);
    }
};

QString nameOf(const std::shared_ptr<const LanguageDefinition> &language) {
    return language ? language->name : QStringLiteral("<none>");
}

TEST(CodeHighlighterRegistry, LookupIdsAliasesAndCase) {
    CodeHighlighter first;
    first.registerLanguage(QStringLiteral("FxAlpha"),
                           std::make_shared<NamedLanguage>(QStringLiteral("Alpha"),
                                                           QStringList{QStringLiteral("FXA"), QStringLiteral("fxbeta"), QStringLiteral("fxshared")}));
    // Two collisions are set up here: "fxbeta" is this table's id and also an alias of Alpha, and
    // "fxshared" is an alias of both tables.
    first.registerLanguage(QStringLiteral("fxbeta"),
                           std::make_shared<NamedLanguage>(QStringLiteral("Beta"), QStringList{QStringLiteral("fxshared")}));

    // Case never matters; the id is stored lower-cased.
    EXPECT_EQ(nameOf(first.getLanguage(QStringLiteral("fxalpha"))), QStringLiteral("Alpha"));
    EXPECT_EQ(nameOf(first.getLanguage(QStringLiteral("FXALPHA"))), QStringLiteral("Alpha"));
    EXPECT_EQ(nameOf(first.getLanguage(QStringLiteral("fxa"))), QStringLiteral("Alpha"));
    EXPECT_EQ(nameOf(first.getLanguage(QStringLiteral("Fxa"))), QStringLiteral("Alpha"));
    // An id is found before an alias of another table.
    EXPECT_EQ(nameOf(first.getLanguage(QStringLiteral("fxbeta"))), QStringLiteral("Beta"));
    // The later registration keeps a shared alias.
    EXPECT_EQ(nameOf(first.getLanguage(QStringLiteral("fxshared"))), QStringLiteral("Beta"));
    EXPECT_EQ(first.getLanguage(QStringLiteral("fxnone")), nullptr);
    EXPECT_EQ(first.getLanguage(QString()), nullptr);

    // The list holds ids alone, lower-cased; aliases resolve in lookups but are not listed.
    const QStringList ids = first.getLanguages();
    EXPECT_TRUE(ids.contains(QStringLiteral("fxalpha")));
    EXPECT_TRUE(ids.contains(QStringLiteral("fxbeta")));
    EXPECT_FALSE(ids.contains(QStringLiteral("fxa")));
    EXPECT_FALSE(ids.contains(QStringLiteral("fxshared")));

    // A later highlighter shares the registry and registers nothing again.
    const CodeHighlighter second;
    // The size is compared with the earlier list, not with a fixed number, because the shared
    // registry may hold further languages.
    EXPECT_EQ(second.getLanguages().size(), ids.size());
    EXPECT_EQ(nameOf(second.getLanguage(QStringLiteral("fxshared"))), QStringLiteral("Beta"));
    EXPECT_EQ(nameOf(second.getLanguage(QStringLiteral("FXA"))), QStringLiteral("Alpha"));
}

TEST(CodeHighlighterRegistry, OptionsAndStyle) {
    HighlightStyle style;
    style.foregroundColor = QColor(Qt::red);
    CodeHighlighter highlighter{CodeHighlighter::Options(style)};
    EXPECT_EQ(highlighter.options().style.foregroundColor, QColor(Qt::red));
    EXPECT_EQ(&CodeHighlighter::Options::defaultOptions(), &CodeHighlighter::Options::defaultOptions());
    EXPECT_TRUE(CodeHighlighter::Options::defaultOptions().style.styles.isEmpty());

    style.foregroundColor = QColor(Qt::blue);
    highlighter.updateStyle(style);
    EXPECT_EQ(highlighter.options().style.foregroundColor, QColor(Qt::blue));
}
}
