/*
 * Checks how a note's hashtags are found in its text, and how adding, renaming or deleting a tag
 * rewrites that text and the file behind it. Notes are read from real files in a fresh registered
 * folder, by default without a tag scan, so the tag list stays empty until a test scans. The scan
 * compares the text with the list the note holds, so the order of scans and edits decides the
 * result. The inline-tags setting is shared by the whole process.
 */
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

class NoteTagsTest : public ::testing::Test {
protected:
    void SetUp() override { folder = registeredFolder(); }

    // Each call overwrites the same n.md, so a note from an earlier call no longer matches the
    // disk. load(false) reads the text but leaves the tags unscanned.
    std::unique_ptr<Note> loaded(const QString &text) {
        const QString file = folder->url.toLocalFile() + QStringLiteral("/n.md");
        writeFile(file, text.toUtf8());
        auto note = std::make_unique<Note>(QUrl::fromLocalFile(file), folder);
        note->load(false);
        return note;
    }

    QStringList tagsOf(const QString &text) {
        auto note = loaded(text);
        note->scanContentTags();
        return note->tags();
    }

    std::shared_ptr<Project> folder;
};

QStringList list(std::initializer_list<const char *> items) {
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

} // namespace

// Repeats stay in the list, so two #garden marks give two entries. "#fff000" is dropped while the
// five-digit "#fff00" is kept, and "#123" is dropped while "#2024plan" is kept. A closing slash is
// cut ("#ok/" gives "ok"), a mark glued to a word or to another tag does not count ("#a#b" gives
// only "a"), and fenced, inline and indented code is skipped.
TEST_F(NoteTagsTest, WhichTextsAreTags) {
    const struct {
        const char *text;
        QStringList tags;
    } cases[] = {
        {"Buy seeds #garden and #garden", list({"garden", "garden"})},
        {"#123 #fff000 #2024plan #fff00", list({"2024plan", "fff00"})},
        {"# Heading\n##Heading\n#", {}},
        {"a word (#idea) here, a link [see](#anchor)", list({"idea"})},
        {"(#start", {}},
        {"#projects/garden/ #work. #work,home #a:b #q? #x!", list({"projects/garden", "work", "work", "a", "q", "x"})},
        {"#über #日本 #snake_case #kebab-case #star*", list({"über", "日本", "snake_case", "kebab-case", "star*"})},
        {"mid#word #a#b line\n#next", list({"a", "next"})},
        {"```\n#fenced\n```\n`#inline` #out", list({"out"})},
        {"    #indented\n\n\t#tabbed\n\n#kept", list({"kept"})},
        {"#/ #ok/", list({"ok"})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tagsOf(QString::fromUtf8(c.text)), c.tags) << c.text;
}

// A scan stores the new list and returns the difference from the list stored before it, so each
// step here builds on the previous one.
TEST_F(NoteTagsTest, ScanReportsWhatChanged) {
    auto note = loaded(QStringLiteral("#a #b #b"));
    auto [added, removed] = note->scanContentTags();
    EXPECT_EQ(added, list({"a", "b", "b"}));
    EXPECT_TRUE(removed.isEmpty());

    std::tie(added, removed) = note->scanContentTags();
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(removed.isEmpty());

    // The stored list is a, b, b and the new one b, c: c is added and a is removed. Going from two
    // b to one is not reported as a removal.
    note->setContent(AttributedString(QStringLiteral("#b #c")));
    std::tie(added, removed) = note->scanContentTags();
    EXPECT_EQ(added, list({"c"}));
    EXPECT_EQ(removed, list({"a"}));
    EXPECT_EQ(note->tags(), list({"b", "c"}));

    // #notags empties the whole list although #b and #c still stand in the text, and it is not
    // listed as a tag itself.
    note->setContent(AttributedString(QStringLiteral("#b #c and #notags")));
    std::tie(added, removed) = note->scanContentTags();
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(removed, list({"b", "c"}));
    EXPECT_TRUE(note->tags().isEmpty());
}

// Tags are scanned only when both the argument and the setting allow it: load(true) finds nothing
// while inline tags are off.
TEST_F(NoteTagsTest, LoadingScansOnlyWithInlineTags) {
    UserDefaultsManagement::setInlineTags(false);
    auto note = loaded(QStringLiteral("#off"));
    note->load(true);
    EXPECT_TRUE(note->tags().isEmpty());
    UserDefaultsManagement::setInlineTags(true);
    note->load(true);
    EXPECT_EQ(note->tags(), list({"off"}));
}

// A last line of tags is extended after a space. If a line break already ends it, the new tag
// starts the next line. Prose and headings get a blank line in between, and an empty text becomes
// just the tag. The name is passed without its #.
TEST_F(NoteTagsTest, AddTagAppendsToTheText) {
    const struct {
        const char *text;
        const char *result;
    } cases[] = {
        {"Text\n\n#home", "Text\n\n#home #work"},
        {"Text\n\n#home  \n", "Text\n\n#home  \n#work"},
        {"Some prose.", "Some prose.\n\n#work"},
        {"# Heading", "# Heading\n\n#work"},
        {"", "#work"},
    };
    for (const auto &c : cases) {
        auto note = loaded(QString::fromUtf8(c.text));
        note->addTag(QStringLiteral("work"));
        EXPECT_EQ(note->content().string(), QString::fromUtf8(c.result)) << c.text;
        // Adding changes the text only; the tag list follows at the next scan.
        EXPECT_TRUE(note->tags().isEmpty());
    }

    // Saved and registered.
    const QString file = folder->url.toLocalFile() + QStringLiteral("/shared.md");
    writeFile(file, "Prose");
    // Held by a shared pointer so that it can be compared with the one the registry returns. The
    // test never registers the note itself, so addTag has to do it, and the file is read without
    // waiting, so the save must be done when addTag returns.
    auto shared = std::make_shared<Note>(QUrl::fromLocalFile(file), folder);
    shared->load(false);
    shared->addTag(QStringLiteral("work"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("Prose\n\n#work"));
    EXPECT_EQ(Storage::shared().getBy(QUrl::fromLocalFile(file)), shared);

    // Once the tag is in the scanned list, adding it again leaves the text as it is.
    auto listed = loaded(QStringLiteral("#work"));
    listed->scanContentTags();
    listed->addTag(QStringLiteral("work"));
    EXPECT_EQ(listed->content().string(), QStringLiteral("#work"));
}

// Here the # is part of both arguments, and an empty replacement deletes the mark but keeps the
// spaces around it, hence the double spaces. A match ignores case and includes nested tags,
// keeping their tail: renaming #a/b to #x turns #a/b/c into #x/c, while #a/bc is another tag and
// stays.
TEST_F(NoteTagsTest, RenamingAndRemovingEditOnlyTheMarksThatAreTags) {
    const struct {
        const char *text;
        const char *tag;
        const char *with;
        const char *result;
    } cases[] = {
        {"x #a/b y #a z", "#a", "", "x  y  z"},
        {"#A and #ab and a#a", "#a", "", " and #ab and a#a"},
        {"```\n#include <x>\n```\n#include", "#include", "", "```\n#include <x>\n```\n"},
        {"    #a in code\n\n`#a` #a", "#a", "", "    #a in code\n\n`#a` "},
        {"#A/b/c, #a.", "#a", "", ", ."},
        {"#a/b #a/b/c #a/c #a/bc", "#a/b", "#x", "#x #x/c #a/c #a/bc"},
        {"#WORK #Work #work", "#Work", "#work", "#work #work #work"},
        {"x (#a) #a. #a/", "#a", "#x", "x (#x) #x. #x/"},
        {"```\n#a\n```\n#a", "#a", "#b", "```\n#a\n```\n#b"},
    };
    for (const auto &c : cases) {
        auto note = loaded(QString::fromUtf8(c.text));
        EXPECT_TRUE(note->replace(QString::fromUtf8(c.tag), QString::fromUtf8(c.with))) << c.text;
        EXPECT_EQ(note->content().string(), QString::fromUtf8(c.result)) << c.text;
        QFile written(note->url().toLocalFile());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray(c.result)) << c.text;
    }
}

TEST_F(NoteTagsTest, ANoteWithoutTheTagIsNotWritten) {
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    for (const char *text : {"no tags", "#ab and `#a`", "#a"}) {
        auto note = loaded(QString::fromUtf8(text));
        QFile file(note->url().toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Three days back, so that a needless write shows up as a new date. Without this, a write
        // within the same second would pass unnoticed.
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
        file.close();
        // The same name again, and a tag the note lacks.
        EXPECT_FALSE(note->replace(QStringLiteral("#a"), QStringLiteral("#a"))) << text;
        EXPECT_FALSE(note->deleteTag(QStringLiteral("#b"))) << text;
        EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch()) << text;
    }

    // An unloaded note is read before it is edited.
    const QString path = folder->url.toLocalFile() + QStringLiteral("/cold.md");
    writeFile(path, "#a here");
    // Never loaded by the test: an edit that worked on its still empty text would find no mark and
    // return false.
    Note cold(QUrl::fromLocalFile(path), folder);
    EXPECT_TRUE(cold.deleteTag(QStringLiteral("#a")));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray(" here"));
}
