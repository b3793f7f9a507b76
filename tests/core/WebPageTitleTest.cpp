/*
 * Runs extractTitle over a table of HTML snippets and compares the title as text or, where the
 * expected title is nullopt, checks that none is returned.
 */
#include "core/WebPageTitle.h"

#include <gtest/gtest.h>

#include <optional>

TEST(WebPageTitleTest, FindsAndCleansTheTitle) {
    struct Case {
        const char *html;
        std::optional<const char *> title;
    };
    // Hexadecimal references count only with a small x, and surrogates (55296 is 0xD800) or values
    // past the last code point (1114112 is 0x110000) stay as written. An empty title is still a
    // title.
    const Case cases[] = {
        {"<html><head><TITLE lang=\"en\">Upper Case</TITLE></head>", "Upper Case"},
        {"<title>\n    A title\n      over lines\n  </title>", "A title over lines"},
        {"<title>Fish &amp; Chips &#65;nd more</title>", "Fish & Chips And more"},
        {"<title>&LT;b&gt; &quot;x&apos; a&nbsp;b</title>", "<b> \"x' a b"},
        {"<title>&#x41;&#X41;</title>", "A&#X41;"},
        {"<title>&#xD800;&#55296;&#1114112;</title>", "&#xD800;&#55296;&#1114112;"},
        {"<title>&#12a;</title>", "&#12a;"},
        {"<title></title>", ""},
        {"<title>Never closed", std::nullopt},
        {"<title", std::nullopt},
        {"<p>No title here</p>", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QString> title = extractTitle(QString::fromUtf8(c.html));
        if (!c.title) {
            EXPECT_FALSE(title.has_value()) << c.html;
            continue;
        }
        ASSERT_TRUE(title.has_value()) << c.html;
        EXPECT_EQ(title->toStdString(), std::string(*c.title)) << c.html;
    }
}
