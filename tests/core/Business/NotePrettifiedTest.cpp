/*
 * Checks how a note's Markdown is rewritten for display: front matter becomes a header, while
 * tags, wiki links and horizontal rules become links and HTML. Front matter is tested by passing
 * text straight to cleanMetaData(); the rest goes through a file, load() and
 * getPrettifiedContent(). Code blocks stay untouched only if cacheCodeBlocks() has run after the
 * load, since the rewriting relies on the ranges it stores.
 */
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

class NotePrettifiedTest : public ::testing::Test {
protected:
    void SetUp() override { folder = registeredFolder(); }
    // The inline tags setting is shared by the whole process. GoogleTest calls TearDown() even
    // after a failed assertion, so a test that turned it off cannot affect the next one.
    void TearDown() override { UserDefaultsManagement::setInlineTags(true); }

    // Writes to the same n.md on each call, so a second call in one test would replace the file
    // under the first note. The load skips tag scanning and does not store code block ranges.
    std::unique_ptr<Note> loaded(const QString &text) {
        const QString file = folder->url.toLocalFile() + QStringLiteral("/n.md");
        writeFile(file, text.toUtf8());
        auto note = std::make_unique<Note>(QUrl::fromLocalFile(file), folder);
        note->load(false);
        return note;
    }

    std::shared_ptr<Project> folder;
};

} // namespace

TEST_F(NotePrettifiedTest, FrontMatterBecomesAHeader) {
    // The note's own text plays no part, because cleanMetaData() works on its argument; one empty
    // note serves the whole table.
    auto note = loaded(QString());
    // Title, author and date make up the header, and the rule follows only if one of them has a
    // value: a block with just tags, or an empty title, leaves the body alone. A later title
    // replaces an earlier one, and a repeated "title: " prefix is dropped. Quotes are removed only
    // as a pair, so the lone one in the date stays and is escaped.
    const struct {
        const char *text;
        const char *result;
    } cases[] = {
        {"---\ntitle: \"Plan\"\nauthor: Ann\ndate: 2024-05-01\n---\nBody",
         "<h1 class=\"no-border\">Plan</h1>\n\n_Ann_\n\n_2024-05-01_\n\n<hr>\n\nBody"},
        {"---\ntags: a, b\n---\nBody", "Body"},
        {"---\ntitle: title: Twice\ntitle: Later\n---\n", "<h1 class=\"no-border\">Later</h1>\n\n<hr>\n\n"},
        {"---\ntitle: title: Twice\n---\nx", "<h1 class=\"no-border\">Twice</h1>\n\n<hr>\n\nx"},
        {"---\ndate: \"2024\n---\nx", "_&quot;2024_\n\n<hr>\n\nx"},
        {"---\ntitle: \"\"\n---\nx", "x"},
        // Not closed by "---" and a line feed: left as it is.
        {"---\ntitle: Plan\n---", "---\ntitle: Plan\n---"},
        {"---\ntitle: Plan\nBody", "---\ntitle: Plan\nBody"},
        {"No front matter\n---\n", "No front matter\n---\n"},
        // Values go into HTML: markup in them is shown, not run.
        {"---\ntitle: <script>alert(1)</script>\nauthor: A & B\n---\n",
         "<h1 class=\"no-border\">&lt;script&gt;alert(1)&lt;/script&gt;</h1>\n\n_A &amp; B_\n\n<hr>\n\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(note->cleanMetaData(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
}

TEST_F(NotePrettifiedTest, TagsLinksRulesAndAttachments) {
    // The name on disk has a space where the Markdown has %20. The image reference must come out
    // unchanged.
    writeFile(folder->url.toLocalFile() + QStringLiteral("/i/a b.png"), "png");
    auto note = loaded(QStringLiteral("![pic](i/a%20b.png)\n\n- [x] done #work\n\nSee [[Other note]] `#code`\n\n"
                                      "Above\n\n---\n\n```\n#fenced\n---\n```\nend"));
    ASSERT_NE(note->content().string(), note->getPrettifiedContent());
    // Must come before the comparison below; otherwise "#fenced" would be turned into a link.
    note->cacheCodeBlocks();
    const QString expected = QStringLiteral(
        "![pic](i/a%20b.png)\n\n- [x] done [#work](quirnel://open/?tag=work)\n\n"
        "See [Other note](quirnel://find?id=Other%20note) `#code`\n\nAbove\n\n<hr>\n\n```\n#fenced\n---\n```\nend");
    EXPECT_EQ(note->getPrettifiedContent(), expected) << note->getPrettifiedContent().toStdString();

    // The same note is used without reloading, so the setting has to take effect when the text is
    // prettified. It governs tags only; wiki links are still rewritten.
    UserDefaultsManagement::setInlineTags(false);
    const QString prettified = note->getPrettifiedContent();
    EXPECT_TRUE(prettified.contains(QStringLiteral("done #work")));
    EXPECT_TRUE(prettified.contains(QStringLiteral("[Other note](quirnel://find?id=Other%20note)")));
}

TEST_F(NotePrettifiedTest, FencedTagsNeedTheCodeBlockRanges) {
    auto note = loaded(QStringLiteral("```\n#fenced\n```\n"));
    // Documents the dependency: with no ranges stored, a tag inside a fence is linked like any
    // other.
    EXPECT_TRUE(note->getPrettifiedContent().contains(QStringLiteral("[#fenced]")));
    note->cacheCodeBlocks();
    EXPECT_EQ(note->getPrettifiedContent(), QStringLiteral("```\n#fenced\n```\n"));
}
