/*
 * Runs ConflictCopier against a scripted version provider and real files in temporary folders. The
 * copier asks the provider for the unresolved versions of a note, copies each beside the note
 * under a name built from the version's date, and marks it resolved. That mark is the state the
 * two sides share: the provider leaves out resolved versions, so a second run finds no work. Notes
 * and stored versions live in separate folders, so the listing of the notes folder shows exactly
 * which copies were made.
 */
#include "core/Business/ConflictCopier.h"
#include "platform/NullFileVersionProvider.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Holds its date and name as optionals, so a test can leave either out. The file at the path need
// not exist, which lets a test play a version whose content is gone.
class TestVersion : public FileVersion {
public:
    TestVersion(std::optional<QDateTime> date, std::optional<QString> name, QString path)
        : m_date(std::move(date)), m_name(std::move(name)), m_path(std::move(path)) {}

    std::optional<QDateTime> modificationDate() const override { return m_date; }
    std::optional<QString> localizedName() const override { return m_name; }
    QUrl url() const override { return QUrl::fromLocalFile(m_path); }
    bool isResolved() const override { return m_resolved; }
    void setResolved(bool resolved) override { m_resolved = resolved; }

private:
    std::optional<QDateTime> m_date;
    std::optional<QString> m_name;
    QString m_path;
    bool m_resolved = false;
};

class TestProvider : public FileVersionProvider {
public:
    // Filters anew on each call, so a version the copier marked as resolved is missing from the
    // next answer.
    std::vector<std::shared_ptr<FileVersion>> unresolvedConflictVersions(const QUrl &url) override {
        asked.push_back(url);
        std::vector<std::shared_ptr<FileVersion>> unresolved;
        for (const auto &version : versions)
            if (!version->isResolved())
                unresolved.push_back(version);
        return unresolved;
    }

    std::vector<std::shared_ptr<TestVersion>> versions;
    std::vector<QUrl> asked;
};

QDateTime utc(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// The mode is set with chmod after writing, because the mode of a newly created file is cut by the
// umask and the permission checks need exact values.
void writeFile(const QString &path, const QByteArray &data, mode_t mode = 0644) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A file that cannot be opened reads as empty, so a missing copy fails a comparison with real
// content.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask drops the file type and keeps the permission bits. If stat fails, the zeroed struct
// gives 0, which matches none of the expected modes.
mode_t modeOf(const QString &path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

class ConflictCopierTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = TestEnvironment::makeTempDir(QStringLiteral("notes"));
        versionsFolder = TestEnvironment::makeTempDir(QStringLiteral("versions"));
        note = folder + QStringLiteral("/note.md");
        // The note gets 0640 and the stored versions 0600, so the mode of a copy shows which of
        // the two it was taken from.
        writeFile(note, "current", 0640);
    }

    std::shared_ptr<TestVersion> addVersion(const std::optional<QDateTime> &date, const QByteArray &content,
                                            const std::optional<QString> &name = QStringLiteral("note.md")) {
        // The number of versions so far makes the path unique: v0, then v1. A version pushed to
        // the provider directly counts as well.
        const QString path = versionsFolder + QStringLiteral("/v%1").arg(provider->versions.size());
        writeFile(path, content, 0600);
        auto version = std::make_shared<TestVersion>(date, name, path);
        provider->versions.push_back(version);
        return version;
    }

    QStringList folderEntries() const {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString folder;
    QString versionsFolder;
    QString note;
    // Declared before the copier, because members are initialized in this order and the copier is
    // built from the provider.
    std::shared_ptr<TestProvider> provider = std::make_shared<TestProvider>();
    ConflictCopier copier{provider};
};

} // namespace

TEST(ConflictCopierNameTest, NamesCopiesByTheVersionsUtcSecond) {
    struct Case {
        QString localizedName;
        QDateTime date;
        QString extension;
        QString expected;
    };
    // 11:30 at one hour east of UTC is 10:30 UTC, so this case must give the same name as the one
    // before it.
    const QDateTime noonInBerlin(QDate(2024, 1, 15), QTime(11, 30, 0), QTimeZone(3600));
    // Only the last path component counts, and only its last suffix is dropped: "a/b/x.tar.txt"
    // gives "x.tar", and the new suffix comes from the separate extension. Milliseconds are cut,
    // not rounded, so 23:59:59.999 stays 235959. A leading dot does not start a suffix, so
    // ".hidden" keeps its whole name.
    const std::vector<Case> cases = {
        {QStringLiteral("note.md"), utc(2024, 1, 15, 10, 30, 0), QStringLiteral("md"),
         QStringLiteral("note (CONFLICT 20240115T103000).md")},
        {QStringLiteral("note.md"), noonInBerlin, QStringLiteral("md"),
         QStringLiteral("note (CONFLICT 20240115T103000).md")},
        {QStringLiteral("a/b/x.tar.txt"), utc(2023, 12, 31, 23, 59, 59).addMSecs(999), QStringLiteral("md"),
         QStringLiteral("x.tar (CONFLICT 20231231T235959).md")},
        {QStringLiteral("Trip.textbundle/"), utc(2024, 2, 1, 0, 0, 5), QStringLiteral("textbundle"),
         QStringLiteral("Trip (CONFLICT 20240201T000005).textbundle")},
        {QStringLiteral(".hidden"), utc(2024, 2, 1, 7, 8, 9), QStringLiteral("md"),
         QStringLiteral(".hidden (CONFLICT 20240201T070809).md")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConflictCopier::copyName(c.localizedName, c.date, c.extension), c.expected)
            << c.localizedName.toStdString();
}

TEST_F(ConflictCopierTest, CopiesEachVersionBesideTheNoteWithTheNotesPermissions) {
    const auto first = addVersion(utc(2024, 1, 15, 10, 30, 0), "from the laptop");
    const auto second = addVersion(utc(2024, 1, 15, 11, 0, 0), "from the desktop");
    int refills = 0;
    // The callback runs once for each copy made, not once for each call, so two versions give two
    // refills.
    copier.resolveConflict(QUrl::fromLocalFile(note), [&] { ++refills; });

    const QString a = folder + QStringLiteral("/note (CONFLICT 20240115T103000).md");
    const QString b = folder + QStringLiteral("/note (CONFLICT 20240115T110000).md");
    EXPECT_EQ(readFile(a), "from the laptop");
    EXPECT_EQ(readFile(b), "from the desktop");
    EXPECT_EQ(modeOf(a), 0640u);
    EXPECT_EQ(modeOf(b), 0640u);
    EXPECT_TRUE(first->isResolved());
    EXPECT_TRUE(second->isResolved());
    EXPECT_EQ(refills, 2);
    EXPECT_EQ(readFile(note), "current");

    // Nothing left to do the next time.
    copier.resolveConflict(QUrl::fromLocalFile(note), [&] { ++refills; });
    EXPECT_EQ(refills, 2);
    // The note and its two copies.
    EXPECT_EQ(folderEntries().size(), 3);
}

TEST_F(ConflictCopierTest, AnExistingCopyIsNeverReplaced) {
    // Same second twice: the second finds the first one's copy.
    const auto first = addVersion(utc(2024, 1, 15, 10, 30, 0), "first");
    // 400 ms later is still the same second, so this version maps to the file name the first one
    // has just taken.
    const auto second = addVersion(utc(2024, 1, 15, 10, 30, 0).addMSecs(400), "second");
    // Made by an earlier run.
    const QString earlier = folder + QStringLiteral("/note (CONFLICT 20240301T080000).md");
    writeFile(earlier, "kept");
    // Its name is taken by a file that was there before the run.
    const auto third = addVersion(utc(2024, 3, 1, 8, 0, 0), "would overwrite");
    int refills = 0;
    copier.resolveConflict(QUrl::fromLocalFile(note), [&] { ++refills; });

    EXPECT_EQ(readFile(folder + QStringLiteral("/note (CONFLICT 20240115T103000).md")), "first");
    EXPECT_EQ(readFile(earlier), "kept");
    EXPECT_TRUE(first->isResolved());
    EXPECT_TRUE(second->isResolved());
    // A version whose name is already taken counts as settled although nothing was written for it;
    // otherwise it would come back on each run.
    EXPECT_TRUE(third->isResolved());
    // Of the three versions just the first led to a new file, and the callback follows new files,
    // not resolved versions.
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(folderEntries().size(), 3);
}

// Without a date or a name no copy name can be built, and the third version has no file to copy.
// Staying unresolved keeps all three available for a later attempt.
TEST_F(ConflictCopierTest, VersionsThatCannotBeCopiedStayUnresolved) {
    const auto undated = addVersion(std::nullopt, "no date");
    const auto unnamed = addVersion(utc(2024, 1, 15, 10, 30, 0), "no name", std::nullopt);
    const auto missing = std::make_shared<TestVersion>(utc(2024, 1, 16, 9, 0, 0), QStringLiteral("note.md"),
                                                       versionsFolder + QStringLiteral("/gone"));
    provider->versions.push_back(missing);
    // The callback may be left out.
    copier.resolveConflict(QUrl::fromLocalFile(note));

    EXPECT_FALSE(undated->isResolved());
    EXPECT_FALSE(unnamed->isResolved());
    EXPECT_FALSE(missing->isResolved());
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("note.md")});
}

TEST_F(ConflictCopierTest, ABundleVersionIsCopiedWhole) {
    const QString bundle = folder + QStringLiteral("/Trip.textbundle");
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/assets")));
    // Differs from the usual directory mode, so the check below shows that the copy took the mode
    // of the current bundle.
    ASSERT_EQ(::chmod(QFile::encodeName(bundle).constData(), 0750), 0);
    const QString old = versionsFolder + QStringLiteral("/old.textbundle");
    ASSERT_TRUE(QDir().mkpath(old + QStringLiteral("/assets")));
    writeFile(old + QStringLiteral("/text.md"), "old text");
    writeFile(old + QStringLiteral("/assets/a.png"), "png");
    auto version = std::make_shared<TestVersion>(utc(2024, 5, 6, 7, 8, 9), QStringLiteral("Trip.textbundle"), old);
    provider->versions.push_back(version);

    // The trailing slash is how a directory url may arrive. The copy must still land beside the
    // bundle and not inside it.
    copier.resolveConflict(QUrl::fromLocalFile(bundle + QLatin1Char('/')));

    const QString copy = folder + QStringLiteral("/Trip (CONFLICT 20240506T070809).textbundle");
    EXPECT_EQ(readFile(copy + QStringLiteral("/text.md")), "old text");
    EXPECT_EQ(readFile(copy + QStringLiteral("/assets/a.png")), "png");
    EXPECT_EQ(modeOf(copy), 0750u);
    EXPECT_TRUE(version->isResolved());
}

// With a provider that reports no versions, resolving a conflict leaves the folder as it was.
TEST(NullFileVersionProviderTest, KeepsNoVersions) {
    const QString folder = TestEnvironment::makeTempDir();
    const QString note = folder + QStringLiteral("/n.md");
    writeFile(note, "n");
    NullFileVersionProvider provider;
    EXPECT_TRUE(provider.unresolvedConflictVersions(QUrl::fromLocalFile(note)).empty());
    ConflictCopier(std::make_shared<NullFileVersionProvider>()).resolveConflict(QUrl::fromLocalFile(note));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("n.md")});
}
