/*
 * Checks that KeywordMatcher reports the same findings, in the same order, as a plain regex search
 * run once for each word. viaMatcher and viaRegex each turn a text into a list of class names and
 * ranges, and two tests compare those lists whole, one over hand-picked texts and one over random
 * texts. Both sides must be given the same words and case setting, or a difference between them
 * says nothing. The last test checks exact ranges instead.
 */
#include "core/RegularExpression.h"
#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/KeywordMatcher.h"

#include <gtest/gtest.h>

#include <random>

namespace {
using Found = QList<std::pair<QString, TextRange>>;

Found viaMatcher(const KeywordMatcher &matcher, const QString &text) {
    Found found;
    matcher.enumerate(text, [&](const QString &scope, TextRange range) { found.append({scope, range}); });
    return found;
}

// One regex search per word over the whole text: the rule the matcher must agree with.
Found viaRegex(const Keywords &keywords, bool caseInsensitive, const QString &text) {
    // Findings are ordered by class, then by word as listed, then by position, and the list
    // comparison makes that order part of what the matcher must keep. A word listed twice is found
    // twice.
    Found found;
    for (const KeywordClass &keywordClass : keywords) {
        for (const QString &word : keywordClass.words) {
            // Escaping makes the dot in a.a match only a dot. A boundary needs a word character on
            // exactly one side, so -> is found in a->b but not in ->x after a space.
            const RegularExpression expression(
                QStringLiteral("\\b") + RegularExpression::escapedPattern(word) + QStringLiteral("\\b"),
                caseInsensitive ? RegularExpression::Options(RegularExpression::Option::caseInsensitive)
                                : RegularExpression::Options());
            for (const RegexMatch &match : expression.matches(text, TextRange(0, text.size())))
                found.append({keywordClass.name, match.range()});
        }
    }
    return found;
}

TEST(KeywordMatcher, AgreesWithOneSearchPerWord) {
    // The repeated if must give its findings twice, and int must be reported under both class
    // names.
    const Keywords keywords{
        {QStringLiteral("keyword"), {"if", "select", "int", "if", "a.a", "->", "x_1"}},
        {QStringLiteral("built_in"), {"int", "print", "über", "Straße"}},
    };
    const QStringList texts{
        QStringLiteral("if (if) elif ifdef _if if_ int print(x) x_1 x_12"),
        QStringLiteral("éif ifé if\u0301 if\u200Bif \u0301if \u00A0if\u00A0 über überall Straße"),
        QStringLiteral("a.a.a a->b ->x \U0001D400if if\U0001D400"),
        QStringLiteral("SELECT Select sElEcT \u017Felect STRASSE IF INT"),
        // Letters that fold to more than one ASCII letter, or into the middle of a word.
        QStringLiteral("Stra\u00DFe stra\u00DFe STRA\u1E9EE \uFB01f a->\u017F \u212Aif x_\u00DF \uFB06elect \u0130f"),
        QString(),
    };
    for (bool caseInsensitive : {false, true}) {
        const KeywordMatcher matcher(keywords, caseInsensitive);
        for (const QString &text : texts) {
            EXPECT_EQ(viaMatcher(matcher, text), viaRegex(keywords, caseInsensitive, text))
                << qPrintable(text) << (caseInsensitive ? " (ignoring case)" : "");
        }
    }
}

// Every registered table's words, in random texts made of those words, their upper-case forms,
// parts of them and the characters that decide word boundaries.
TEST(KeywordMatcher, AgreesWithOneSearchPerWordForEveryTable) {
    const CodeHighlighter highlighter;
    const QStringList separators{" ", " ", "(", ")", "-", ".", ",", ":", "@", "#", "_", "1", "\n", "\u00E9", "\u0301",
                                 "\u200B", "\u017F", "\u212A", "\U0001D400", "\u00DF", "\u1E9E", "\uFB01",
                                 "\uFB06", "\u0130"};
    std::mt19937 random(11104);
    QStringList ids = highlighter.getLanguages();
    // With the seed fixed, sorting gives each table the same draws on every run, so a failing text
    // can be reproduced.
    ids.sort();
    for (const QString &id : ids) {
        const auto table = highlighter.getLanguage(id);
        if (!table->keywords)
            continue;
        QStringList words;
        for (const KeywordClass &keywordClass : *table->keywords)
            words.append(keywordClass.words);
        // The draw below takes a remainder by the list's size, which must not be zero.
        if (words.isEmpty())
            continue;
        const KeywordMatcher matcher(*table->keywords, table->caseInsensitive);
        for (int round = 0; round < 40; ++round) {
            QString text;
            for (int count = 0; count < 30; ++count) {
                QString word = words.at(qsizetype(random() % words.size()));
                // Three of the six outcomes leave the word unchanged. The prefix in case 1 may be
                // empty or the whole word.
                switch (random() % 6) {
                case 0: word = word.toUpper(); break;
                case 1: word = word.left(qsizetype(random() % (word.size() + 1))); break;
                // Pairs are replaced before single letters, since replacing each s first would
                // leave no ss or st to find.
                case 2:
                    // Spelt with letters that fold to the word's own, where case is ignored.
                    word.replace(QStringLiteral("ss"), QStringLiteral("\u00DF"))
                        .replace(QStringLiteral("fi"), QStringLiteral("\uFB01"))
                        .replace(QStringLiteral("st"), QStringLiteral("\uFB06"))
                        .replace(u'k', QChar(0x212A))
                        .replace(u's', QChar(0x017F));
                    break;
                default: break;
                }
                text += word;
                // Non-ASCII neighbours only now and then, so most texts take the lookup path.
                const qsizetype kinds = round % 4 == 0 ? separators.size() : 12;
                // Adds one to three separators: a draw of 2 runs k through 2, 1 and 0. k must be
                // signed to fall below zero and end the loop.
                for (int k = int(random() % 3); k >= 0; --k)
                    text += separators.at(qsizetype(random() % kinds));
            }
            ASSERT_EQ(viaMatcher(matcher, text), viaRegex(*table->keywords, table->caseInsensitive, text))
                << qPrintable(id) << ": " << qPrintable(text);
        }
    }
}

TEST(KeywordMatcher, WordsThatDoNotCompileAreSkipped) {
    const KeywordMatcher matcher(Keywords{{QStringLiteral("keyword"), {"ok"}}, {QStringLiteral("none"), {}}}, false);
    EXPECT_EQ(viaMatcher(matcher, QStringLiteral("ok, ok")),
              (Found{{QStringLiteral("keyword"), TextRange(0, 2)}, {QStringLiteral("keyword"), TextRange(4, 2)}}));
}
}
