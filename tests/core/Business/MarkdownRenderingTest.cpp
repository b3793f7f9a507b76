/*
 * Checks the way from Markdown to HTML: the renderer itself and two passes over the source text,
 * keepExtraBlankLines and replaceHorizontalRulesOutsideCodeBlocks. Short results are compared
 * whole, longer ones by a telling fragment. The passes are driven by tables of input and exact
 * output, with several rows on code fences, because a change inside a fence would alter the code
 * shown to the reader.
 */
#include "core/Business/MarkdownRendering.h"

#include <gtest/gtest.h>

namespace {

// A missing result is recorded as a failure and replaced by an empty string, so the calling test
// can go on.
QString render(const QString &markdown, bool sourcePositions = false, bool keepBlankLines = false) {
    const std::optional<QString> html = renderMarkdownHTML(markdown, sourcePositions, keepBlankLines);
    EXPECT_TRUE(html);
    return html.value_or(QString());
}

// The height is passed as text because it is compared literally: "3.0" does not match "3".
QString gap(const char *height) {
    return QStringLiteral("<div class=\"qelm-gap\" style=\"height:%1em\"></div>").arg(QLatin1String(height));
}

}

TEST(MarkdownRenderingTest, OptionsAndExtensions) {
    // A single newline inside a paragraph becomes a hard break.
    EXPECT_EQ(render(QStringLiteral("a\nb")), QStringLiteral("<p>a<br />\nb</p>\n"));
    EXPECT_EQ(render(QStringLiteral("<span class=\"x\">raw</span>")),
              QStringLiteral("<p><span class=\"x\">raw</span></p>\n"));
    EXPECT_TRUE(render(QStringLiteral("<script>x</script>")).contains(QStringLiteral("<script>x</script>")))
        << "no tag filter";
    EXPECT_TRUE(render(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |")).contains(QStringLiteral("<table>")));
    EXPECT_TRUE(render(QStringLiteral("~~gone~~")).contains(QStringLiteral("<del>gone</del>")));
    EXPECT_TRUE(render(QStringLiteral("see https://x.org")).contains(QStringLiteral("<a href=\"https://x.org\">")));
    EXPECT_TRUE(render(QStringLiteral("- [x] done")).contains(QStringLiteral("checked=\"\" disabled=\"\"")));
    const QString footnote = render(QStringLiteral("text[^1]\n\n[^1]: note"));
    EXPECT_TRUE(footnote.contains(QStringLiteral("class=\"footnotes\"")));
    EXPECT_TRUE(render(QStringLiteral("[a](javascript:x)")).contains(QStringLiteral("href=\"javascript:x\"")));
    EXPECT_EQ(render(QStringLiteral("ü")), QStringLiteral("<p>ü</p>\n"));
}

TEST(MarkdownRenderingTest, TableOfContentsMarker) {
    EXPECT_EQ(render(QStringLiteral("{{TOC}}")), QStringLiteral("<div id=\"toc\"></div>\n"));
    EXPECT_EQ(render(QStringLiteral("{{toc}}")), QStringLiteral("<p>{{toc}}</p>\n"));
    // Inside a fence the marker is replaced too, and the div then comes out escaped, as code.
    EXPECT_TRUE(render(QStringLiteral("```\n{{TOC}}\n```"))
                    .contains(QStringLiteral("&lt;div id=&quot;toc&quot;&gt;&lt;/div&gt;")));
}

TEST(MarkdownRenderingTest, SourcePositionsCountTheLinesHandedIn) {
    EXPECT_FALSE(render(QStringLiteral("# a")).contains(QStringLiteral("data-sourcepos")));
    const QString html = render(QStringLiteral("a\n\n\n\nb"), true, true);
    EXPECT_TRUE(html.contains(QStringLiteral("<p data-sourcepos=\"1:1-1:1\">a</p>")));
    EXPECT_TRUE(html.contains(gap("3.0")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p data-sourcepos=\"5:1-5:1\">b</p>"))) << html.toStdString();
}

TEST(MarkdownRenderingTest, BlankLinePass) {
    struct Case {
        QString text;
        QString expected;
    };
    // Each blank line after the first adds 1.5em: two give 1.5, three give 3.0 and four give 4.5,
    // a line of only spaces and tabs included. Blank lines at the start or end of the text stay as
    // they are. A fence ends only at its own kind of marker, so three backticks close neither four
    // backticks nor tildes.
    const Case cases[] = {
        {"a\n\n\nb", "a\n" + gap("1.5") + "\n\nb"},
        {"a\n\n\n\nb", "a\n" + gap("3.0") + "\n\n\nb"},
        {"a\n \t\n\n\n\nb", "a\n" + gap("4.5") + "\n\n\n\nb"},
        {"a\n\nb", "a\n\nb"},
        {"\n\n\na", "\n\n\na"},
        {"a\n\n\n", "a\n\n\n"},
        {"````\n\n\n```\n\n\n````\nb", "````\n\n\n```\n\n\n````\nb"},
        {"~~~\n\n\n```\n\n\n~~~\n\n\nb", "~~~\n\n\n```\n\n\n~~~\n" + gap("1.5") + "\n\nb"},
        {"    ```\n\n\nx\n```\n\n\ny", "    ```\n\n\nx\n```\n" + gap("1.5") + "\n\ny"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keepExtraBlankLines(c.text), c.expected) << c.text.toStdString();
}

TEST(MarkdownRenderingTest, RuleLinePassLeavesFencedCodeAlone) {
    struct Case {
        QString text;
        QString expected;
    };
    // Only a line of exactly three hyphens with a line before and after it is replaced; one extra
    // space on either side prevents it. Fences are read differently from the blank line pass:
    // tildes and an indented marker open none here, and "```swift" closes an open one.
    const Case cases[] = {
        {"para\n---\ntext", "para\n<hr>\ntext"},
        {"---\na\n---", "---\na\n---"},
        {"a\n--- \nb", "a\n--- \nb"},
        {"a\n ---\nb", "a\n ---\nb"},
        {"a\n***\n___\nb", "a\n***\n___\nb"},
        {"```\n---\n```\nx\n---\ny", "```\n---\n```\nx\n<hr>\ny"},
        {"~~~\n---\n~~~", "~~~\n<hr>\n~~~"},
        {"    ```\n---\nx", "    ```\n<hr>\nx"},
        {"```\na\n```swift\n---\nz", "```\na\n```swift\n<hr>\nz"},
        {"````\n```\n---\n````\n", "````\n```\n---\n````\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replaceHorizontalRulesOutsideCodeBlocks(c.text), c.expected) << c.text.toStdString();
    // In Markdown, hyphens directly under a line of text turn that text into a heading. Running
    // the pass first yields a rule instead, provided the renderer lets the raw tag through.
    EXPECT_TRUE(render(replaceHorizontalRulesOutsideCodeBlocks(QStringLiteral("para\n---\ntext")))
                    .contains(QStringLiteral("<hr>")));
}
