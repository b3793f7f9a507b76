#include "core/Extensions/SearchFolding.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

const QString apple = QStringLiteral("\U0001F34E");

// Texts where a shortcut could go wrong: accents precomposed and decomposed, marks out of their
// canonical order or with nothing before them, letters that fold to two, the Turkish i's,
// Latin-1 letters that fold outside Latin-1, other scripts, emoji, lone surrogates.
const QStringList trickyTexts{
    QStringLiteral("Shopping list"),
    QStringLiteral("Café au lait, CRÈME BRÛLÉE, naïve façade"),
    QStringLiteral("Cafe\u0301 e\u0323\u0301 e\u0301\u0323 a\u0308\u0331"),
    QStringLiteral("\u0301\u0323leading marks, then x\u0301"),
    QStringLiteral("Straße STRASSE ẞ groß"),
    QStringLiteral("İstanbul ISTANBUL ıi Iİ i\u0307"),
    QStringLiteral("µ ÿ Ÿ Æ æ Ø ð Þ \u00AD soft hyphen"),
    QStringLiteral("ﬁle ﬂow Ǆ ǅ ǆ K (Kelvin) Å (Angstrom)"),
    QStringLiteral("Σίσυφος ΣΊΣΥΦΟΣ όσος"),
    QStringLiteral("東京 日本語のメモ 한국어 한국어 Москва МОСКВА"),
    QStringLiteral("emoji ") + apple + QStringLiteral(" 👍🏽 👨‍👩‍👧 🇩🇪 x"),
    QStringLiteral("lone \xD800 high, lone \xDC00 low, ") + QChar(0xD83C) + QStringLiteral("x"),
    QStringLiteral("\u0F73 \u0344 ᾈ ǖ Ǖ ṩ"),
    QStringLiteral("tab\tnew\nline\r\n#tag/sub - [ ] task `code`"),
    QString(),
};

QString randomTrickyText(QRandomGenerator &random, int pieces) {
    QString text;
    for (int i = 0; i < pieces; ++i) {
        const QString &source = trickyTexts.at(random.bounded(int(trickyTexts.size())));
        if (source.isEmpty())
            continue;
        const int from = random.bounded(int(source.size()));
        text += source.mid(from, 1 + random.bounded(12));
    }
    return text;
}

} // namespace

TEST(SearchFolding, EveryFormFoldsAsTheWholeTextAtOnce) {
    QStringList texts = trickyTexts;
    QRandomGenerator random(80);
    for (int i = 0; i < 400; ++i)
        texts.append(randomTrickyText(random, 1 + random.bounded(30)));
    for (const QString &text : texts) {
        const QString whole = foldForSearchAtOnce(text);
        EXPECT_EQ(foldForSearch(text), whole) << text.toStdString();
        EXPECT_EQ(foldForSearchInParts(text, 3, [] { return true; }), whole) << text.toStdString();
    }
    EXPECT_EQ(foldForSearch(QStringLiteral("Crème İ")), QStringLiteral("creme i"));
    EXPECT_EQ(foldForSearch(QStringLiteral("e\u0301\u0323")), QStringLiteral("e"));
}

// Terms cut by the parts the scan folds, at the start and the end, found and not found.
TEST(SearchFolding, TheScanOfAnUnfoldedTextFindsWhatTheFoldedTextHolds) {
    QRandomGenerator random(106);
    QStringList texts = trickyTexts;
    for (int i = 0; i < 6; ++i)
        texts.append(randomTrickyText(random, 3000));
    for (const QString &text : texts) {
        const QString folded = foldForSearchAtOnce(text);
        QStringList terms{QString(), QStringLiteral("zz-not-there"), folded};
        for (int i = 0; i < 60 && !folded.isEmpty(); ++i) {
            const qsizetype at = i < 20 ? std::max<qsizetype>(0, (4096 * (1 + i % 4)) - random.bounded(6))
                                        : random.bounded(int(folded.size()));
            terms.append(folded.mid(at, 1 + random.bounded(8)));
        }
        for (const QString &term : terms)
            EXPECT_EQ(foldedContains(text, term), folded.contains(term)) << term.toStdString();
        EXPECT_FALSE(foldedContains(text, folded + u'#'));
    }
    // Every short piece of the fold around the characters that fold, and the same piece with
    // its last letter changed.
    for (const QString &text : trickyTexts) {
        const QString folded = foldForSearchAtOnce(text);
        for (qsizetype at = 0; at < folded.size(); ++at) {
            for (qsizetype length = 1; length <= 6 && at + length <= folded.size(); ++length) {
                QString term = folded.mid(at, length);
                EXPECT_TRUE(foldedContains(text, term)) << term.toStdString() << " in " << text.toStdString();
                term.back() = term.back() == u'q' ? u'j' : u'q';
                EXPECT_EQ(foldedContains(text, term), folded.contains(term)) << term.toStdString();
            }
        }
    }
}

// A long ASCII stretch is searched a block at a time: a term across a block's end, at either
// end of the stretch, and right before the character that ends it.
TEST(SearchFolding, TheScanFindsATermAcrossTheBlocksOfALongAsciiStretch) {
    for (const qsizetype at : {0, 505, 508, 510, 511, 512, 1020, 1023, 1024, 1530, 1994}) {
        for (const QString &end : {QString(), QStringLiteral("é tail")}) {
            QString text = QString(2000, u'x') + end;
            text.replace(at, 6, QStringLiteral("KaLvOr"));
            EXPECT_TRUE(foldedContains(text, QStringLiteral("kalvor"))) << at;
            EXPECT_FALSE(foldedContains(text, QStringLiteral("kalvox"))) << at;
        }
    }
}

TEST(SearchFolding, AFoldInPartsStopsWhenAskedTo) {
    const QString text = QString(10'000, u'A');
    int asked = 0;
    EXPECT_EQ(foldForSearchInParts(text, 1000, [&] { return ++asked < 3; }), std::nullopt);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(foldForSearchInParts(text, 1000, [] { return true; }), QString(10'000, u'a'));
}

// The shortcut must answer as folding the whole text would, wherever its cut falls: before
// marks that vanish, inside a surrogate pair, before a letter that folds to two.
TEST(SearchFolding, APrefixTestOnTheHeadAnswersAsOnTheWholeText) {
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
