#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace Key = AttributedStringKey;

namespace {

// The first block of the storage laid out at a width, with the formats the highlighter gave it.
class LaidOut {
public:
    LaidOut(const TextStorage &storage, double width) : m_layout(storage.document()->firstBlock().text()) {
        m_layout.setFont(NotesTextProcessor::font());
        m_layout.setFormats(storage.document()->firstBlock().layout()->formats());
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine())
            line.setLineWidth(width);
        m_layout.endLayout();
    }
    double x(int position) const { return m_layout.lineForTextPosition(position).cursorToX(position); }
    int line(int position) const { return m_layout.lineForTextPosition(position).lineNumber(); }
    int lineCount() const { return m_layout.lineCount(); }
    const QTextLayout &layout() const { return m_layout; }
    QFont fontAt(int position) const {
        for (const QTextLayout::FormatRange &range : m_layout.formats())
            if (range.start <= position && position < range.start + range.length)
                return range.format.font().resolve(m_layout.font());
        return m_layout.font();
    }

private:
    QTextLayout m_layout;
};

TextStorage *styled(const QString &text) {
    auto *storage = new TextStorage;
    AttributedString attributed(text);
    NotesTextProcessor::highlightMarkdown(attributed);
    storage->setAttributedString(attributed);
    return storage;
}

struct HiddenCase {
    const char *name;
    QString text;
    QString hidden; // the hidden run, found in the text
    QString next;   // the visible text right after it
    double width;
};

class HiddenSyntax : public ::testing::TestWithParam<HiddenCase> {};

// A hidden run has no width: it starts and ends at one x, and what follows stands where it
// stands in the text without the run.
TEST_P(HiddenSyntax, TakesNoRoom) {
    UserDefaultsManagement::setHideMarkdownSyntax(true);
    const HiddenCase &c = GetParam();
    const std::unique_ptr<TextStorage> storage(styled(c.text));
    const int start = int(c.text.indexOf(c.hidden));
    const int end = start + int(c.hidden.size());
    ASSERT_TRUE(storage->attributedString().attribute(Key::concealedSyntaxHidden, start).toBool());

    QString without = c.text;
    without.remove(start, c.hidden.size());
    const std::unique_ptr<TextStorage> reference(new TextStorage);
    AttributedString shown(without);
    NotesTextProcessor::highlightMarkdown(shown);
    // The reference draws its text as the styled one does, bar the run.
    shown.setAttributes(storage->attributedString().attributes(end), TextRange(start, c.next.size()));
    reference->setAttributedString(shown);

    const LaidOut layout(*storage, c.width);
    const LaidOut plain(*reference, c.width);
    EXPECT_EQ(layout.line(start), layout.line(end));
    EXPECT_NEAR(layout.x(start), layout.x(end), 0.5);
    EXPECT_NEAR(layout.x(end), plain.x(start), 0.5);
    EXPECT_NEAR(layout.x(end + int(c.next.size())), plain.x(start + int(c.next.size())), 0.5);
    EXPECT_EQ(layout.lineCount(), plain.lineCount());
    EXPECT_DOUBLE_EQ(layout.layout().lineAt(0).height(), plain.layout().lineAt(0).height());
    // In the run's own font, whichever family this machine resolves it to: a fallback found for a
    // tiny size may decode a picture per glyph.
    const QString family = QRawFont::fromFont(layout.fontAt(start)).familyName();
    for (const QGlyphRun &run : layout.layout().glyphRuns(start, end - start))
        EXPECT_EQ(run.rawFont().familyName(), family);
    // A click on the run puts the caret at one of its ends.
    const int hit = layout.layout().lineForTextPosition(end).xToCursor(layout.x(end));
    EXPECT_TRUE(hit == start || hit == end) << hit;
}

INSTANTIATE_TEST_SUITE_P(
    TextStorageHighlighter, HiddenSyntax,
    ::testing::Values(HiddenCase{"HeaderHashes", "## Title", "## ", "Title", 1000},
                      HiddenCase{"BoldMarkersInAHeading", "# A **bold** word", "**", "bold", 1000},
                      HiddenCase{"BodyBold", "some **bold** text", "**", "bold", 1000},
                      HiddenCase{"ItalicMarker", "an *italic* word", "*", "italic", 1000},
                      HiddenCase{"BetweenCjk", QStringLiteral("中文`代码`中文"), "`", QStringLiteral("代码"), 1000},
                      HiddenCase{"OnAWrappedLine", "word word word word word word **bold** tail", "**", "bold", 150},
                      HiddenCase{"CodeSpanTicks", "a `code` b", "`", "code", 1000}),
    [](const ::testing::TestParamInfo<HiddenCase> &info) { return std::string(info.param.name); });

TEST(HiddenSyntax, LineBreaksInsideAHiddenRunStay) {
    TextStorage storage;
    AttributedString text(QStringLiteral("ab\u2028cd"));
    text.addAttribute(Key::font, NotesTextProcessor::font(), TextRange(0, 5));
    text.addAttribute(Key::concealedSyntaxHidden, true, TextRange(0, 5));
    storage.setAttributedString(text);
    const LaidOut layout(storage, 1000);
    EXPECT_EQ(layout.lineCount(), 2);
    EXPECT_NEAR(layout.x(2), layout.x(0), 0.5);
    for (const QTextLayout::FormatRange &range : layout.layout().formats()) {
        const bool lineBreak = range.start <= 2 && 2 < range.start + range.length;
        EXPECT_EQ(range.format.fontPointSize() > 1, lineBreak) << range.start;
    }
}

} // namespace
