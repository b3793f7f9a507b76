/*
 * Pins the mapping between a UTF-16 offset in a note's text and a line of its preview page, in
 * both directions. Going out, lineAt turns the offset into a 1-based editor line and pageLine
 * takes off the lines the page does not have; coming back, lineStart adds them again and gives the
 * offset where that line starts. The number of hidden lines comes from hiddenLines for a loaded
 * note, so the same number has to go into both directions. The later tests cover the message that
 * asks to edit at a spot, the selection it leads to, and the script texts sent to the page.
 */
#include "core/Business/Note.h"
#include "core/Business/PreviewPageScripts.h"
#include "core/Business/PreviewSourceLines.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QVariantMap>

#include <cmath>

using namespace NoteTestSupport;

namespace {

TEST(PreviewSourceLinesTest, LinesBetweenTextAndPage) {
    // Five lines of text, the first two of which the page does not have.
    const QString text = QStringLiteral("a\nb\n\U0001F600c\nd\ne");
    struct Case {
        qsizetype index;
        int hidden;
        int pageLine;
    } const tops[] = {
        {0, 0, 1}, {2, 0, 2}, {4, 0, 3}, {7, 0, 3}, {8, 0, 4}, {100, 0, 5},
        {0, 2, 1}, {2, 2, 1}, {4, 2, 1}, {8, 2, 2}, {10, 2, 3},
    };
    for (const Case &top : tops)
        EXPECT_EQ(PreviewSourceLines::pageLine(PreviewSourceLines::lineAt(text, top.index), top.hidden), top.pageLine)
            << top.index << " hidden " << top.hidden;

    // Back: where the editor's line starts, at UTF-16 offsets (the emoji counts two); past the
    // end, the last line.
    struct Back {
        int line;
        int hidden;
        qsizetype start;
    } const backs[] = {
        {1, 0, 0}, {0, 0, 0}, {-4, 0, 0}, {3, 0, 4}, {4, 0, 8}, {5, 0, 10}, {6, 0, 10}, {999, 0, 10},
        {1, 2, 4}, {2, 2, 8}, {3, 2, 10}, {40, 2, 10},
    };
    for (const Back &back : backs)
        EXPECT_EQ(PreviewSourceLines::lineStart(text, back.line, back.hidden), back.start)
            << back.line << " hidden " << back.hidden;
    // An empty text has one line start, 0, whatever line is asked for.
    EXPECT_EQ(PreviewSourceLines::lineStart(QString(), 7, 0), 0);
}

// Works on real note files, because the hidden count is taken from a loaded note and has to agree
// with what cleanMetaData removes from the text.
TEST(PreviewSourceLinesTest, HiddenLinesOfFrontMatter) {
    const auto folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("lines"))));
    const auto write = [&](const QString &name, const QByteArray &text) {
        const QString path = folder->url.toLocalFile() + u'/' + name;
        writeFile(path, text);
        auto made = std::make_shared<Note>(QUrl::fromLocalFile(path), folder);
        made->load(true);
        return made;
    };
    const auto plain = write(QStringLiteral("Plain.md"), "# Plain\n\nText\n");
    EXPECT_EQ(PreviewSourceLines::hiddenLines(*plain), 0);
    const auto fronted = write(QStringLiteral("Front.md"), "---\ntitle: Trip\ntags: a, b\ndate: 2024-01-01\n---\n\n# Body\n\nText\n");
    const int hidden = PreviewSourceLines::hiddenLines(*fronted);
    // The exact count is left open here; the comparison with the rendered text below is what
    // proves it right.
    EXPECT_NE(hidden, 0);
    // The page's line of "# Body" is its line in the Markdown the page is rendered from, and
    // leads back to the editor's line of it; a top inside the front matter opens the page at 1.
    const QString text = fronted->contentString();
    const QString rendered = fronted->cleanMetaData(text);
    const qsizetype body = text.indexOf(QStringLiteral("# Body"));
    const int pageLine = PreviewSourceLines::pageLine(PreviewSourceLines::lineAt(text, body), hidden);
    EXPECT_EQ(pageLine, PreviewSourceLines::lineAt(rendered, rendered.indexOf(QStringLiteral("# Body"))));
    EXPECT_EQ(PreviewSourceLines::lineStart(text, pageLine, hidden), body);
    EXPECT_EQ(PreviewSourceLines::pageLine(PreviewSourceLines::lineAt(text, text.indexOf(QStringLiteral("tags"))), 3), 1);
}

// The page names a block by its first and last line plus a word. The word is searched from the
// start of the first line to the end of the last one; when it is not found there, the result is an
// empty selection at the start of the block. In this text the third line starts at 7 and the
// fourth at 22, so "apple" is at 7 + 4 = 11 and at 22 + 4 = 26.
TEST(PreviewSourceLinesTest, EditHereSelection) {
    const QString text = QStringLiteral("Title\n\nOne apple here\nTwo apples there\nthree\n");
    const QString longWord(201, u'x');
    struct Case {
        int line;
        int endLine;
        QString word;
        int hidden;
        TextRange selection;
    } const cases[] = {
        {3, 3, QStringLiteral("apple"), 0, TextRange(11, 5)},
        {3, 4, QStringLiteral("there"), 0, TextRange(33, 5)},  // the block's last line
        {4, 4, QStringLiteral("apple"), 0, TextRange(26, 5)},  // the first within the block only
        {2, 2, QStringLiteral("apple"), 1, TextRange(11, 5)},  // shifted by the hidden lines
        {3, 3, QStringLiteral("Apple"), 0, TextRange(7, 0)},   // letter case counts
        {3, 3, QStringLiteral("three"), 0, TextRange(7, 0)},   // outside the block
        {3, 3, longWord, 0, TextRange(7, 0)},
        {3, 3, QString(), 0, TextRange(7, 0)},
        {50, 60, QStringLiteral("three"), 0, TextRange(text.size(), 0)},
        {-3, 1, QStringLiteral("Title"), 0, TextRange(0, 5)},
    };
    for (const Case &c : cases) {
        const TextRange got = PreviewSourceLines::editHereSelection(text, c.line, c.endLine, c.word, c.hidden);
        EXPECT_EQ(got.location, c.selection.location) << c.line << " " << c.word.left(20).toStdString();
        EXPECT_EQ(got.length, c.selection.length) << c.line << " " << c.word.left(20).toStdString();
    }
}

// Numbers reach the parser as doubles or as integers, and both are taken. The word is trimmed, a
// missing endLine falls back to line, and a word that is not a string becomes empty instead of
// failing the message.
TEST(PreviewSourceLinesTest, EditHereMessage) {
    const auto parsed = PreviewSourceLines::parseEditHere(
        QVariantMap{{QStringLiteral("line"), 4.0}, {QStringLiteral("endLine"), 6}, {QStringLiteral("word"), QStringLiteral(" tent\n")}});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->line, 4);
    EXPECT_EQ(parsed->endLine, 6);
    EXPECT_EQ(parsed->word, QStringLiteral("tent"));

    const auto defaults = PreviewSourceLines::parseEditHere(QVariantMap{{QStringLiteral("line"), 2}, {QStringLiteral("word"), 7}});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->endLine, 2);
    EXPECT_TRUE(defaults->word.isEmpty());

    // Only a map with a numeric line is accepted: a line given as the string "3" is refused, and
    // endLine alone does not make up for a missing line.
    for (const QVariant &bad : {QVariant(), QVariant(QStringLiteral("line")), QVariant(3),
                                QVariant(QVariantMap{{QStringLiteral("line"), QStringLiteral("3")}}),
                                QVariant(QVariantMap{{QStringLiteral("endLine"), 3}})})
        EXPECT_FALSE(PreviewSourceLines::parseEditHere(bad)) << bad.toString().toStdString();
}

// The two Unicode separators are escaped along with quotes, backslashes and line breaks, because
// older JavaScript engines treat them as line ends inside a string literal.
TEST(PreviewPageScriptsTest, TextsPutIntoScripts) {
    EXPECT_EQ(PreviewPageScripts::escaped(QStringLiteral("a\\b'c\"d\ne\rf\u2028g\u2029h")),
              QStringLiteral("a\\\\b\\'c\\\"d\\ne\\rf\\u2028g\\u2029h"));
    // Positions are written with a decimal part even when whole, and a value that is not a number
    // becomes 0.0, so the call stays valid JavaScript.
    EXPECT_EQ(PreviewPageScripts::restoreScrollPosition(12, 0.5), QStringLiteral("restorePreviewScrollPosition(12.0, 0.5);"));
    EXPECT_EQ(PreviewPageScripts::restoreScrollPosition(0, 120.25), QStringLiteral("restorePreviewScrollPosition(0.0, 120.25);"));
    EXPECT_EQ(PreviewPageScripts::restoreScrollPosition(-3, std::nan("")), QStringLiteral("restorePreviewScrollPosition(-3.0, 0.0);"));
    EXPECT_EQ(PreviewPageScripts::restoreSourceLine(35), QStringLiteral("scrollToSourceLine(35);"));
}

} // namespace
