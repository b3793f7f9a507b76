#include "core/CodeBlockDetector.h"
#include "core/CodeBlockScan.h"
#include "core/UserDefaultsManagement.h"

#include <gtest/gtest.h>

void PrintTo(const TextRange &r, std::ostream *os) {
    *os << "(" << r.location << ", " << r.length << ")";
}

namespace {

QList<TextRange> beginningBefore(const QList<TextRange> &blocks, qsizetype end) {
    QList<TextRange> before;
    for (const TextRange &block : blocks)
        if (block.location < end)
            before.append(block);
    return before;
}

// Texts whose fences open in one stretch and close in a later one, stay open to the end, or
// lie across a stretch's end in every way the stretch lengths below cut them.
QStringList texts() {
    QString longBlock = QStringLiteral("Notes of the week\n\n```python\n");
    for (int i = 0; i < 400; ++i)
        longBlock += QStringLiteral("    total += price[%1]  # ```not a fence\n").arg(i);
    longBlock += QStringLiteral("```\nAfter the code.\n```\n\n```\n");
    QString unclosed = QStringLiteral("Intro\n```js\n");
    for (int i = 0; i < 300; ++i)
        unclosed += QStringLiteral("let a%1 = '``` still open';\n").arg(i);
    return {
        QStringLiteral("intro\n```js\nlet a = 1\n```\ntext\n```\n\n```\n```py\nx\n```"),
        QStringLiteral("a\n```c\nint x;\n``` not closing\nmore\n```\n"),
        QStringLiteral("```\na\n```\n```\nb\n```\n"),
        QStringLiteral("x```\ny\n```\nz\n```swift\nlet q\n```\r"),
        QStringLiteral("```\ncode\n```x\n```\nplain\n```\n"),
        longBlock,
        unclosed,
        unclosed + QStringLiteral("\n```\ntail\n```\n"),
    };
}

} // namespace

TEST(CodeBlockScanTest, FindsInStretchesTheBlocksOneSearchFinds) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    const CodeBlockDetector detector;
    for (const QString &text : texts()) {
        const QList<TextRange> whole = detector.findCodeBlocks(text);
        for (const qsizetype stretch : {1, 3, 4, 7, 64, 1000, 100000}) {
            CodeBlockScan scan(detector.pattern(), text.size());
            int steps = 0;
            while (scan.scanNext(text, stretch) && ++steps < 1000000) {
                // What is known so far is already what the whole search finds there.
                ASSERT_EQ(scan.blocks(), beginningBefore(whole, scan.knownBefore()))
                    << "stretch " << stretch << " in " << text.left(40).toStdString();
            }
            EXPECT_TRUE(scan.isDone());
            EXPECT_EQ(scan.blocks(), whole) << "stretch " << stretch << " in " << text.left(40).toStdString();
        }
    }
}

// Asked for what a part of the text needs, it knows every block that begins there, a block
// that ends far later included.
TEST(CodeBlockScanTest, KnowsEveryBlockThatBeginsBeforeWhatIsAsked) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    const CodeBlockDetector detector;
    const QString text = texts().at(5);
    const QList<TextRange> whole = detector.findCodeBlocks(text);
    ASSERT_EQ(whole.size(), 2);
    for (const qsizetype end : {qsizetype(1), qsizetype(30), whole.first().location + 1, qsizetype(5000),
                                whole.last().location + 1, text.size()}) {
        CodeBlockScan scan(detector.pattern(), text.size());
        scan.scanThrough(text, end);
        EXPECT_GE(scan.knownBefore(), end);
        EXPECT_EQ(beginningBefore(scan.blocks(), end), beginningBefore(whole, end)) << "through " << end;
    }
}
