/*
 * Checks the title, preview and picture list a note derives from its file name, text and front
 * matter, and the display names built from them. Title and preview are worked out while the note
 * loads and then kept, so a test must choose its settings before it loads the note. Both settings
 * are process-wide and are switched off after each test. Later changes go through the setters or
 * through invalidating and parsing again.
 */
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

const QString uuid = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const QString dash = QStringLiteral("\u2013");

class NoteTitleTest : public ::testing::Test {
protected:
    void SetUp() override { folder = registeredFolder(); }
    void TearDown() override {
        UserDefaultsManagement::setFirstLineAsTitle(false);
        UserDefaultsManagement::setHorizontalOrientation(false);
    }

    // Tags are not scanned, but title and preview are ready when this returns, worked out under
    // the settings in force at the call.
    std::unique_ptr<Note> loaded(const QString &name, const QString &text) {
        const QString file = folder->url.toLocalFile() + u'/' + name;
        writeFile(file, text.toUtf8());
        auto note = std::make_unique<Note>(QUrl::fromLocalFile(file), folder);
        note->load(false);
        return note;
    }

    std::shared_ptr<Project> folder;
};

} // namespace

// The file name gives the title with its colon dropped, unless first-line titles are on or front
// matter has one. Front matter must open on the very first line, hold no blank line and have a
// space after "title:". Of two titles the last wins, and straight quotes are removed while curly
// ones stay. Markdown is stripped from a first line, so "# Heading" gives "Heading", but a line
// with only a picture keeps its source as the title.
TEST_F(NoteTitleTest, TitlesAndPreviewsFromNameFirstLineAndFrontMatter) {
    const struct Case {
        const char *file;
        const char *text;
        bool firstLine;
        bool horizontal;
        QString title;
        QString preview;
    } cases[] = {
        {"Meeting: notes.md", "Hello\nWorld", false, false, "Meeting notes", "Hello World"},
        {"Meeting: notes.md", "Hello\nWorld", true, false, "Hello", "World"},
        {"Horizontal.md", "Hello\nWorld", false, true, "Horizontal", dash + " Hello World"},
        // A front-matter title wins in every folder; its preview is the label of empty text.
        {"fm.md", "---\ntitle: \"Plan\"\n---\nBody text", false, false, "Plan", ""},
        {"fm.md", "---\ntitle: \"Plan\"\n---\nBody text", true, false, "Plan", ""},
        {"fm.md", "---\ntitle: \"Plan\"\n---\nBody text", false, true, "Plan", dash},
        {"fm.md", "---\nauthor: Ann\ntitle: 'Plan'\ntitle: Later\n---\n", false, false, "Later", ""},
        {"fm.md", "---\ntitle: \u201CPlan\u201D\n---\n", false, false, "\u201CPlan\u201D", ""},
        // Unusable front matter: the other rules apply.
        {"fm.md", "---\ntitle:Plan\n---\nBody", false, false, "fm", "--- title:Plan --- Body"},
        {"fm.md", "---\ntitle:Plan\n---\nBody", true, false, "---", "title:Plan --- Body"},
        {"fm.md", "\n---\ntitle: Plan\n---\n", false, false, "fm", "--- title: Plan ---"},
        {"fm.md", "---\ntitle: Plan\n\n---\n", false, false, "fm", "--- title: Plan ---"},
        {"h.md", "# Heading\n![](https://example.org/a.png) Text", true, false, "Heading", "Text"},
        {"h.md", "\n\n  \n## Second\n- [ ] task\nthird", true, false, "Second", "task third"},
        {"img.md", "![](https://example.org/a.png)\n![](https://example.org/b.png)", true, false,
         "![](https://example.org/a.png)", "![](https://example.org/b.png)"},
        {"empty.md", "", true, false, "empty", ""},
    };
    for (const Case &c : cases) {
        // Both settings are written for each case, so none inherits them from the one before.
        UserDefaultsManagement::setFirstLineAsTitle(c.firstLine);
        UserDefaultsManagement::setHorizontalOrientation(c.horizontal);
        auto note = loaded(QString::fromUtf8(c.file), QString::fromUtf8(c.text));
        EXPECT_EQ(note->title(), c.title) << c.text;
        EXPECT_EQ(note->preview(), c.preview) << c.text;
        EXPECT_TRUE(note->isParsed());
    }
}

TEST_F(NoteTitleTest, EleventhLineIsNotLookedAt) {
    UserDefaultsManagement::setFirstLineAsTitle(true);
    QString text;
    // Twelve lines go in and ten are used: line1 as the title and line2 to line10 as the preview.
    for (int i = 1; i <= 12; ++i)
        text += QStringLiteral("line%1\n").arg(i);
    auto note = loaded(QStringLiteral("many.md"), text);
    EXPECT_EQ(note->title(), QStringLiteral("line1"));
    EXPECT_EQ(note->preview(), QStringLiteral("line2 line3 line4 line5 line6 line7 line8 line9 line10"));
}

TEST_F(NoteTitleTest, PreviewLabelLengths) {
    auto note = loaded(QStringLiteral("long.md"), QString(300, u'a'));
    // Text passed in is cut to 250 characters, and 250 is left whole. Called without text, the
    // label covers the note's own 300 letters and has 251, the same length as preview().
    EXPECT_EQ(note->getPreviewLabel(QString(300, u'b')).size(), 250);
    EXPECT_EQ(note->getPreviewLabel(QString(251, u'b')).size(), 250);
    EXPECT_EQ(note->getPreviewLabel(QString(250, u'b')).size(), 250);
    EXPECT_EQ(note->getPreviewLabel().size(), 251);
    EXPECT_EQ(note->preview().size(), 251);

    // Characters, not code units: an emoji is never cut in two.
    const QString emoji = QStringLiteral("\U0001F600");
    // Each emoji takes two UTF-16 units, so 250 of them have a size of 500. A cut at 250 units
    // would keep only 125.
    EXPECT_EQ(note->getPreviewLabel(emoji.repeated(300)), emoji.repeated(250));

    // Text that starts with a wiki link has no label in the vertical layout. The horizontal one
    // shows it after a dash, with the line break turned into a space, and a dash already leading
    // the text is not doubled.
    EXPECT_EQ(note->getPreviewLabel(QStringLiteral("[[Link]] and\nmore")), QString());
    UserDefaultsManagement::setHorizontalOrientation(true);
    EXPECT_EQ(note->getPreviewLabel(QStringLiteral("[[Link]] and\nmore")), dash + QStringLiteral(" [[Link]] and more"));
    EXPECT_EQ(note->getPreviewLabel(QStringLiteral(" \u2013 kept")), dash + QStringLiteral(" kept"));
}

// title() and getTitle() return the bare identifier, while the names meant for display hide it
// behind a placeholder, a symbol or an empty string.
TEST_F(NoteTitleTest, DisplayNamesOfUuidNotes) {
    auto named = loaded(uuid + QStringLiteral(".md"), QStringLiteral("Some words"));
    EXPECT_EQ(named->title(), uuid);
    EXPECT_EQ(named->getTitle(), uuid);
    EXPECT_EQ(named->getName(), QStringLiteral("Untitled Note"));
    EXPECT_EQ(named->getShortTitle(), QStringLiteral("\u25BD"));
    EXPECT_EQ(named->getTitleWithoutLabel(), QString());

    // With the title gone, the remaining preview "Some words" still earns the placeholder. Once
    // the preview is empty too, there is no title at all.
    named->setTitle(QString());
    EXPECT_EQ(named->getTitle(), QStringLiteral("Untitled Note"));
    named->setPreview(QString());
    EXPECT_EQ(named->getTitle(), std::nullopt);

    // Stays on for the rest of the test, so Plain.md below takes its title from its first line,
    // without the brackets.
    UserDefaultsManagement::setFirstLineAsTitle(true);
    auto empty = loaded(uuid + QStringLiteral(".txt"), QString());
    EXPECT_EQ(empty->title(), uuid);
    EXPECT_EQ(empty->getTitle(), std::nullopt);

    auto plain = loaded(QStringLiteral("Plain.md"), QStringLiteral("[[Other]]\nrest"));
    EXPECT_EQ(plain->title(), QStringLiteral("Other"));
    // A note with an ordinary file name gets no placeholder: an empty title gives nullopt at once.
    plain->setTitle(QString());
    EXPECT_EQ(plain->getTitle(), std::nullopt);
    // A title that is still a raw wiki link counts as none, and the short names fall back to the
    // file name.
    plain->setTitle(QStringLiteral("[[Other]]"));
    EXPECT_EQ(plain->getTitle(), std::nullopt);
    EXPECT_EQ(plain->getShortTitle(), QStringLiteral("Plain"));
    EXPECT_EQ(plain->getTitleWithoutLabel(), QStringLiteral("Plain"));
}

TEST_F(NoteTitleTest, ParsedNotesKeepTheirTitleUntilInvalidated) {
    auto note = loaded(QStringLiteral("Kept.md"), QStringLiteral("text"));
    // The note stays marked as parsed, so the next loadPreviewInfo() returns without replacing
    // this title.
    note->setTitle(QStringLiteral("From cache"));
    note->loadPreviewInfo();
    EXPECT_EQ(note->title(), QStringLiteral("From cache"));

    // Clears the parsed mark along with the title, and sets the pictures to nullopt. Parsing again
    // leaves an empty list instead, which tells "none found" from "not looked for".
    note->invalidateCache();
    EXPECT_FALSE(note->isParsed());
    EXPECT_EQ(note->title(), QString());
    EXPECT_EQ(note->imageUrl(), std::nullopt);
    note->loadPreviewInfo();
    EXPECT_EQ(note->title(), QStringLiteral("Kept"));
    EXPECT_EQ(note->imageUrl(), QList<QUrl>());
}

TEST_F(NoteTitleTest, ImagesOfTheTextAreListed) {
    writeFile(folder->url.toLocalFile() + QStringLiteral("/i/a.png"), "png");
    writeFile(folder->url.toLocalFile() + QStringLiteral("/files/b.pdf"), "pdf");
    // Relative paths resolve against the note's folder. Of the three links the PDF is left out and
    // the repeated picture is kept twice, so two equal entries remain.
    auto note = loaded(QStringLiteral("pics.md"), QStringLiteral("![](i/a.png)\n![](files/b.pdf)\n![](i/a.png)"));
    const QUrl png = QUrl::fromLocalFile(folder->url.toLocalFile() + QStringLiteral("/i/a.png"));
    EXPECT_EQ(note->imageUrl(), (QList<QUrl>{png, png}));
}
