/*
 * Checks how NotesTextProcessor styles a whole note, using one short sample with Markdown around a
 * fenced Python block. The tests change process-wide settings, style a fresh AttributedString and
 * read single attributes back by index. The code font and the highlighter are cached, so a new
 * theme or font shows only after resetCaches. Further tests cover the background range of a block
 * and styling on several threads while the caches are being reset.
 */
#include "core/AttributedString.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/EditorThemeStyle.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Key = AttributedStringKey;
using NTP = NotesTextProcessor;

// Stands outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches beside TextRange.
void PrintTo(const TextRange &r, std::ostream *os) {
    *os << "(" << r.location << ", " << r.length << ")";
}

namespace {

// Offsets used below: the opening fence is at 10, def at 20, the closing fence at 43, "after" at
// 47, and the length is 53.
const QString note = QStringLiteral("Intro *x*\n"
                                    "```python\n"
                                    "def f(x):\n"
                                    "    return 1\n"
                                    "```\n"
                                    "after\n");

class WholeText : public ::testing::Test {
protected:
    // The reset comes last, so that nothing cached under an earlier test's theme is used. The code
    // font is not set here: the 14 points expected below come from the defaults or from TearDown.
    void SetUp() override {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        UserDefaultsManagement::setCodeTheme(EditorTheme::github);
        UserDataService::instance().setIsDark(false);
        NTP::resetCaches();
    }
    void TearDown() override {
        UserDefaultsManagement::setCodeTheme(EditorTheme::github);
        UserDefaultsManagement::setCodeFontName(QStringLiteral("Source Code Pro"));
        UserDefaultsManagement::setCodeFontSize(14);
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDataService::instance().setIsDark(false);
        NTP::resetCaches();
    }

    // A missing attribute gives an invalid QColor, so a comparison with a real colour fails
    // instead of crashing.
    static QColor colorAt(const AttributedString &text, qsizetype i) {
        return text.attribute(Key::foregroundColor, i).value<QColor>();
    }
    static QFont fontAt(const AttributedString &text, qsizetype i) {
        return text.attribute(Key::font, i).value<QFont>();
    }
};

TEST_F(WholeText, BlocksTakeTheCodeThemeAndTheirFencesCollapse) {
    AttributedString text(note);
    NTP::highlight(text);
    const HighlightStyle style = makeStyle(EditorTheme::github, false);
    const qsizetype def = note.indexOf("def");
    EXPECT_EQ(colorAt(text, def), style.attributes(QStringLiteral("keyword")).value(Key::foregroundColor).value<QColor>());
    EXPECT_EQ(fontAt(text, def).family(), style.font.family());

    // Fences are hidden through attributes alone, so offsets taken from the note still hold in the
    // styled text.
    for (const qsizetype fence : {note.indexOf("```python"), note.lastIndexOf("```")}) {
        EXPECT_TRUE(text.attribute(Key::collapsedCodeFence, fence).toBool()) << fence;
        EXPECT_TRUE(text.attribute(Key::concealedSyntaxHidden, fence).toBool()) << fence;
        EXPECT_EQ(fontAt(text, fence), NTP::codeFont()) << fence;
    }
    // Code lines lack the attribute altogether; they do not hold false.
    EXPECT_FALSE(text.attribute(Key::collapsedCodeFence, def).isValid());
    EXPECT_TRUE(fontAt(text, note.indexOf("x*")).italic());
    EXPECT_EQ(fontAt(text, note.indexOf("after")), NTP::font());

    // Without code highlighting the block is Markdown like the rest.
    UserDefaultsManagement::setCodeBlockHighlight(false);
    // A fresh copy, so no attribute of the first pass is left over. The changed setting is obeyed
    // without resetCaches.
    AttributedString plain(note);
    NTP::highlight(plain);
    EXPECT_EQ(fontAt(plain, def), NTP::font());
    EXPECT_FALSE(plain.attribute(Key::collapsedCodeFence, note.indexOf("```")).isValid());
}

TEST_F(WholeText, ResetMakesTheHighlighterAndCodeFontAnew) {
    const std::shared_ptr<CodeHighlighter> first = NTP::getHighlighter();
    EXPECT_EQ(NTP::getHighlighter(), first);

    UserDefaultsManagement::setCodeTheme(EditorTheme::solarized);
    UserDataService::instance().setIsDark(true);
    UserDefaultsManagement::setCodeFontName(QStringLiteral("DejaVu Sans Mono"));
    UserDefaultsManagement::setCodeFontSize(17);
    // New settings alone change nothing: the same highlighter and the old size of 14 are served
    // until the caches are reset.
    EXPECT_EQ(NTP::getHighlighter(), first);
    EXPECT_EQ(NTP::codeFont().pointSize(), 14);

    NTP::resetCaches();
    const std::shared_ptr<CodeHighlighter> second = NTP::getHighlighter();
    // Since first is still held, its address cannot be reused, so unequal pointers do prove that a
    // new object was made.
    EXPECT_NE(second, first);
    const HighlightStyle solarizedDark = makeStyle(EditorTheme::solarized, true);
    EXPECT_EQ(second->options().style.backgroundColor, solarizedDark.backgroundColor);
    EXPECT_EQ(NTP::codeBackground(), solarizedDark.backgroundColor);
    EXPECT_EQ(NTP::codeFont().family(), "DejaVu Sans Mono");
    EXPECT_EQ(NTP::codeFont().pointSize(), 17);

    AttributedString text(note);
    NTP::highlight(text);
    EXPECT_EQ(colorAt(text, note.indexOf("def")),
              solarizedDark.attributes(QStringLiteral("keyword")).value(Key::foregroundColor).value<QColor>());
    // Index 10 is the first backtick of the opening fence, which takes the new code font as the
    // code does.
    EXPECT_EQ(fontAt(text, 10).family(), "DejaVu Sans Mono");

    // The one still held keeps working.
    AttributedString old(note);
    first->highlight(old, CodeBlockDetector::shared().findCodeBlocks(old).first(), std::nullopt);

    // An unknown family falls back to the system's fixed-width font, but the size that was set is
    // kept.
    UserDefaultsManagement::setCodeFontName(QStringLiteral("No Such Font At All"));
    NTP::resetCaches();
    EXPECT_EQ(NTP::codeFont().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(NTP::codeFont().pointSize(), 17);
}

struct BackgroundCase {
    const char *name;
    bool hideSyntax;
    // Whether NTP::highlight runs before the range is asked for.
    bool styled;
};

class BackgroundRange : public WholeText, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundRange, LeavesOutCollapsedFences) {
    UserDefaultsManagement::setHideMarkdownSyntax(GetParam().hideSyntax);
    AttributedString text(note);
    if (GetParam().styled)
        NTP::highlight(text);
    const TextRange block = CodeBlockDetector::shared().findCodeBlocks(text).first();
    const TextRange background = NTP::codeBlockBackgroundRange(text, block);
    // The range shrinks only if the fences were really collapsed by a styling pass; the setting
    // alone is not enough, as the Unstyled case shows. Here it runs from def at 20 up to the
    // closing fence at 43, so it is (20, 23).
    if (GetParam().hideSyntax && GetParam().styled) {
        const qsizetype code = note.indexOf("def");
        EXPECT_EQ(background, TextRange(code, note.lastIndexOf("```") - code));
    } else {
        EXPECT_EQ(background, block);
    }
    // A block reaching past the end is cut to the text, and one that starts beyond the end gives
    // an empty range.
    EXPECT_EQ(NTP::codeBlockBackgroundRange(text, TextRange(block.location, 10000)).upperBound() <= text.length(), true);
    EXPECT_TRUE(NTP::codeBlockBackgroundRange(text, TextRange(text.length() + 5, 3)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(WholeText, BackgroundRange,
                         ::testing::Values(BackgroundCase{"Collapsed", true, true},
                                           BackgroundCase{"Shown", false, true},
                                           BackgroundCase{"Unstyled", true, false}),
                         [](const ::testing::TestParamInfo<BackgroundCase> &info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// Styled copies are made on other threads while the editor's thread resets the caches: each
// copy comes out as a serial pass makes it.
TEST_F(WholeText, StylingOnSeveralThreadsWhileCachesReset) {
    QString text;
    for (int i = 0; i < 40; ++i)
        text += note;
    AttributedString expected(text);
    // The serial result is made before any thread starts, so no reset can disturb it.
    NTP::highlight(expected);

    std::atomic<bool> done = false;
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // Each thread styles its own copy and only reads text and expected. Mismatches are counted
        // atomically over 18 passes and checked once after the joins.
        threads.emplace_back([&] {
            for (int round = 0; round < 6; ++round) {
                AttributedString copy(text);
                NTP::highlight(copy);
                if (!(copy == expected))
                    ++mismatches;
            }
        });
    }
    std::thread resetter([&] {
        while (!done.load()) {
            NTP::resetCaches();
            std::this_thread::yield();
        }
    });
    // The stylers are joined before done is set, so resets go on for as long as any of them works.
    // Joining the resetter first would wait forever, because its loop ends only on done.
    for (std::thread &thread : threads)
        thread.join();
    done = true;
    resetter.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
