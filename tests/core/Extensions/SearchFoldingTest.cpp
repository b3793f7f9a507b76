#include "core/Extensions/SearchFolding.h"

#include <gtest/gtest.h>

// The shortcut must answer as folding the whole text would, wherever its cut falls: before
// marks that vanish, inside a surrogate pair, before a letter that folds to two.
TEST(SearchFolding, APrefixTestOnTheHeadAnswersAsOnTheWholeText) {
    const QString apple = QStringLiteral("\U0001F34E");
    const struct {
        QString text, prefix;
    } cases[] = {
        {"Shopping list", "sho"},
        {"Shopping list", "shx"},
        {"Café au lait", "cafe a"},
        {QStringLiteral("Cafe\u0301\u0301\u0301 au lait"), "cafe a"}, // marks after the cut: the whole text decides
        {QStringLiteral("e\u0301\u0301x"), "ex"},
        {apple + apple + " Apples", apple + apple + " a"},
        {apple + "x", apple},
        {QStringLiteral("Straße"), "strass"},
        {QStringLiteral("aßcdef"), "ass"},
        {"ZÜRICH", "zur"},
        {"ab", "abc"},
        {"", "a"},
        {"abc", ""},
    };
    for (const auto &c : cases) {
        const QString folded = foldForSearch(c.prefix);
        EXPECT_EQ(foldedStartsWith(c.text, folded), foldForSearch(c.text).startsWith(folded))
            << c.text.toStdString() << " / " << c.prefix.toStdString();
    }
    EXPECT_TRUE(foldedStartsWith(QStringLiteral("Cafe\u0301\u0301\u0301 au lait"), foldForSearch("cafe a")));
}
