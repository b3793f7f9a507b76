/*
 * Checks how a wished title becomes a file name that is still free in a folder. Each test gets its
 * own temporary folder wrapped in a project; touch occupies names there, and unique asks for a
 * free one and returns just the file name. The expected names show the order of the work: clean
 * the title, fall back to the naming scheme if nothing is left, then count up past names that are
 * taken. The naming scheme is a global setting, so it is set again after each test.
 */
#include "core/Business/NameHelper.h"
#include "core/Business/Project.h"
#include "core/Extensions/StringPredicates.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class NameHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TestEnvironment::makeTempDir();
        folder = std::make_unique<Project>(QUrl::fromLocalFile(dir), std::nullopt, false);
    }
    // The setting outlives the fixture, so without this a test that picked another scheme would
    // change the next one.
    void TearDown() override { UserDefaultsManagement::setNaming(SettingsFilesNaming::uuid); }

    // Opening for writing creates an empty file, which is enough to take the name. A failed
    // assertion leaves only this helper; the test itself goes on.
    void touch(const QString &fileName) {
        QFile file(dir + u'/' + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Also checks that the file lies directly in the folder, so a slash in a title cannot lead
    // elsewhere.
    QString unique(const QString &name, const QString &ext = QStringLiteral("md")) {
        const QUrl url = NameHelper::getUniqueFileName(name, 1, *folder, ext);
        EXPECT_EQ(deletingLastPathComponent(url), folder->url);
        return lastPathComponent(url);
    }

    QString dir;
    std::unique_ptr<Project> folder;
};

} // namespace

TEST_F(NameHelperTest, CountsUpPastTakenNames) {
    for (const char *taken : {"Untitled Note.md", "Untitled Note 2.md", "Chapter 9.md", "Chapter 12.md",
                              "Untitled 10.md", "abc.md", "Notes.md", "Notes 2.md"})
        touch(QString::fromUtf8(taken));
    // A title that ends in a number has that number raised: "Chapter 9" gives 10, not "Chapter 9
    // 2". Others start at 2 and skip what is taken, so "Untitled Note" gives 3. "  a/b:c  " is
    // trimmed and loses its slash and colon, and the resulting "abc" is taken, which gives "abc
    // 2".
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {
        {"Untitled Note", "Untitled Note 3.md"},
        {"Chapter 9", "Chapter 10.md"},
        {"Chapter 12", "Chapter 13.md"},
        {"Untitled 10", "Untitled 11.md"},
        {"  a/b:c  ", "abc 2.md"},
        {"Notes", "Notes 3.md"},
        {"Free", "Free.md"},
        {"Idea\t", "Idea.md"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(unique(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
    EXPECT_EQ(unique(QStringLiteral("Note"), QStringLiteral("textbundle")), QStringLiteral("Note.textbundle"));
}

TEST_F(NameHelperTest, EmptyNamesTakeTheNamingScheme) {
    UserDefaultsManagement::setNaming(SettingsFilesNaming::untitledNote);
    // All three characters are removed, so the title counts as empty.
    EXPECT_EQ(unique(QStringLiteral(":/:")), QStringLiteral("Untitled Note.md"));
    // Trimming comes before the removal, so blanks between such characters stay.
    EXPECT_EQ(unique(QStringLiteral(": :")), QStringLiteral(" .md"));
    UserDefaultsManagement::setNaming(SettingsFilesNaming::uuid);
    const QString name = unique(QString());
    EXPECT_TRUE(isValidUUID(name.chopped(3))) << name.toStdString();
}

TEST_F(NameHelperTest, NamesStaySafeFileNames) {
    // Leading dots would hide the note; NUL cannot be in a file name.
    EXPECT_EQ(unique(QStringLiteral("..secret")), QStringLiteral("secret.md"));
    EXPECT_EQ(unique(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), QStringLiteral("ab.md"));

    // At most 255 bytes, cut at a whole character, and counting still works when cut.
    const QString longName = QString(300, QChar(0x00E9));
    const QString first = unique(longName);
    EXPECT_LE(first.toUtf8().size(), 255);
    EXPECT_TRUE(first.endsWith(QStringLiteral(".md")));
    touch(first);
    const QString second = unique(longName);
    EXPECT_LE(second.toUtf8().size(), 255);
    // The number needs room as well: " 2.md" takes five bytes and leaves 250, so the title has to
    // be cut shorter than before.
    EXPECT_TRUE(second.endsWith(QStringLiteral(" 2.md"))) << second.toStdString();

    // A trailing number too long for an integer is text.
    const QString huge = QStringLiteral("Log 99999999999999999999999");
    touch(huge + QStringLiteral(".md"));
    EXPECT_EQ(unique(huge), huge + QStringLiteral(" 2.md"));
}
