/*
 * Runs every term against every text and takes QString::contains on the same pair as the expected
 * answer, so a new text or term needs no result written by hand.
 */
#include "core/Extensions/FoldedText.h"

#include <gtest/gtest.h>

// Kept in UTF-8, or in UTF-16 with a lone surrogate, the folded text answers as QString::contains.
TEST(FoldedText, AnswersAsTheFoldedStringDoes) {
    const QStringList texts{QString(), QStringLiteral("a"), QStringLiteral("creme brulee, facade"),
                            QStringLiteral("straße ÿ æ ø µ"), QStringLiteral("tokyo 東京 and σίσυφος 🍎"),
                            QStringLiteral("lone \xD800 high")};
    // The empty term is found in every text, even the empty one. The last term begins like one of
    // the texts but runs past its end, so a search must not match on the shared beginning.
    const QStringList terms{QString(), QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("brulee"),
                            QStringLiteral("ße"), QStringLiteral("ÿ æ"), QStringLiteral("東京"), QStringLiteral("σί"), QStringLiteral("🍎"), QStringLiteral("\xD800"), QStringLiteral("\xD800 h"),
                            QStringLiteral("facade!"), QStringLiteral("z"), QStringLiteral("creme brulee, facade and more")};
    for (const QString &text : texts) {
        const FoldedText folded(text);
        EXPECT_EQ(folded.isEmpty(), text.isEmpty());
        for (const QString &term : terms)
            EXPECT_EQ(folded.contains(term), text.contains(term)) << text.toStdString() << " / " << term.toStdString();
    }
}
