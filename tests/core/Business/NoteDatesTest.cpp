/*
 * Checks where a note's creation and modification dates come from, how they are stored, and how
 * the note list shows them. Tests write files with chosen times, then make new Note objects over
 * the same path, so that a date has to come back from the disk and not from an earlier object. The
 * settings for bundle dates, sorting and hiding are shared by the process, so the fixture puts
 * them back after each test.
 */
#include "core/Business/Note.h"
#include "core/Extensions/DateFormatting.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

#include <utime.h>

using namespace NoteTestSupport;

namespace {

class NoteDatesTest : public ::testing::Test {
protected:
    void SetUp() override { folder = registeredFolder(); }
    void TearDown() override {
        UserDefaultsManagement::setUseTextBundleMetaToStoreDates(false);
        UserDefaultsManagement::setHideDate(false);
        UserDefaultsManagement::setSort(SortBy::modificationDate);
        // The query takes its order from the settings when it is set, so it is renewed after the
        // sort setting has been put back.
        Storage::shared().setSearchQuery(SearchQuery());
    }

    QString path(const QString &name) const { return folder->url.toLocalFile() + u'/' + name; }
    std::unique_ptr<Note> noteAt(const QString &name) {
        return std::make_unique<Note>(QUrl::fromLocalFile(path(name)), folder);
    }
    // Sets the access and modification times together. A failed assertion here leaves just this
    // helper; the calling test goes on.
    static void setModified(const QString &file, qint64 seconds) {
        const utimbuf times{seconds, seconds};
        ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &times), 0);
    }
    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds); }

    std::shared_ptr<Project> folder;
};

} // namespace

TEST_F(NoteDatesTest, CreationDateFromTextAcceptsOneFormAndSurvivesAReload) {
    writeFile(path(QStringLiteral("d.md")), "text");
    auto note = noteAt(QStringLiteral("d.md"));
    note->loadCreationDate();
    const auto before = note->creationDate();
    ASSERT_TRUE(before && before->isValid());

    // The one accepted form is `yyyy-MM-dd HH:mm:ss`. The last sample has that shape but names
    // month 13, so the value is checked as well as the layout. A refused text must leave the
    // earlier date in place.
    for (const char *text : {"", "2023/02/01 10:00:00", "2023-02-01", "2023-02-01T10:00:00", "01.02.2023 10:00:00",
                             "2023-02-01 10:00:00 extra", "2023-13-01 10:00:00"}) {
        EXPECT_FALSE(note->setCreationDate(QString::fromUtf8(text))) << text;
        EXPECT_EQ(note->creationDate(), before) << text;
    }

    ASSERT_TRUE(note->setCreationDate(QStringLiteral("2023-02-01 10:20:30")));
    const QDateTime expected(QDate(2023, 2, 1), QTime(10, 20, 30));
    EXPECT_EQ(note->creationDate(), expected);

    // A second object over the same file has no memory of the first, so the date it reports was
    // stored with the file.
    auto again = noteAt(QStringLiteral("d.md"));
    again->forceLoad(false, false);
    EXPECT_EQ(again->creationDate(), expected);
    EXPECT_EQ(again->getFileCreationDate(), expected);
}

TEST_F(NoteDatesTest, BundleCreationDateSurvivesAReload) {
    writeFile(path(QStringLiteral("B.textbundle/text.md")), "text");
    writeFile(path(QStringLiteral("B.textbundle/info.json")), R"({"version": 2, "type": "x"})");
    auto note = noteAt(QStringLiteral("B.textbundle"));
    const QDateTime date(QDate(2020, 6, 7), QTime(8, 9, 10));
    // Here the setting is still off, as the fixture leaves it, and the date must survive all the
    // same.
    ASSERT_TRUE(note->setCreationDateDate(date));
    EXPECT_EQ(noteAt(QStringLiteral("B.textbundle"))->getFileCreationDate(), date);

    // With the dates kept in "info.json", the file is written again and read first.
    UserDefaultsManagement::setUseTextBundleMetaToStoreDates(true);
    const QDateTime later(QDate(2021, 1, 2), QTime(3, 4, 5));
    ASSERT_TRUE(note->setCreationDateDate(later));
    QFile info(path(QStringLiteral("B.textbundle/info.json")));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The date is kept as whole seconds since 1970. The comparison includes the spaces around the
    // colon, so it also depends on how the JSON is laid out.
    EXPECT_TRUE(info.readAll().contains("\"created\" : " + QByteArray::number(later.toSecsSinceEpoch())));
    EXPECT_EQ(noteAt(QStringLiteral("B.textbundle"))->getFileCreationDate(), later);
}

TEST_F(NoteDatesTest, BundleDatesComeFromInfoOnlyWhenTheSettingIsOn) {
    writeFile(path(QStringLiteral("I.textbundle/text.md")), "text");
    writeFile(path(QStringLiteral("I.textbundle/info.json")),
              R"({"version": 2, "type": "x", "created": 1000, "modified": 2000})");
    writeFile(path(QStringLiteral("J.textbundle/text.md")), "text");
    // This bundle has a creation date but no modification date, which makes the last check of the
    // test fall back to the time of its text.md even with the setting on.
    writeFile(path(QStringLiteral("J.textbundle/info.json")), R"({"version": 2, "type": "x", "created": 1000})");
    setModified(path(QStringLiteral("I.textbundle/text.md")), 1'600'000'000);
    setModified(path(QStringLiteral("J.textbundle/text.md")), 1'600'000'000);

    EXPECT_EQ(noteAt(QStringLiteral("I.textbundle"))->getFileModifiedDate(), at(1'600'000'000));
    UserDefaultsManagement::setUseTextBundleMetaToStoreDates(true);
    EXPECT_EQ(noteAt(QStringLiteral("I.textbundle"))->getFileModifiedDate(), at(2000));
    EXPECT_EQ(noteAt(QStringLiteral("I.textbundle"))->getFileCreationDate(), at(1000));
    EXPECT_EQ(noteAt(QStringLiteral("J.textbundle"))->getFileModifiedDate(), at(1'600'000'000));
}

TEST_F(NoteDatesTest, UnlockedPackReportsThePackDates) {
    writeFile(path(QStringLiteral("S.etp")), "ciphertext");
    setModified(path(QStringLiteral("S.etp")), 1'500'000'000);
    const QString temporary = TestEnvironment::makeTempDir() + QStringLiteral("/S.textbundle");
    // The copy is written now, so its time is far from the pack's. If the dates came from the
    // copy, the check would see the present instead of 1'500'000'000.
    writeFile(temporary + QStringLiteral("/text.md"), "plain");
    auto note = noteAt(QStringLiteral("S.etp"));
    // These two calls put the note in the state of an unlocked one without decrypting, so the
    // pack's content need not be a real envelope.
    note->setDecryptedTemporarySrc(QUrl::fromLocalFile(temporary));
    note->setContainer(NoteContainer::textBundleV2);
    EXPECT_EQ(note->getFileModifiedDate(), at(1'500'000'000));
}

TEST_F(NoteDatesTest, MissingFilesGiveTheDistantPast) {
    auto note = noteAt(QStringLiteral("gone.md"));
    EXPECT_EQ(note->getFileModifiedDate(), std::nullopt);
    // Reading the date directly gives no value for a missing file, while loading it into the note
    // stores the first day of year 1, so a loaded note still has a date to compare.
    note->loadModifiedLocalAt();
    note->loadCreationDate();
    EXPECT_EQ(note->modifiedLocalAt().date(), QDate(1, 1, 1));
    EXPECT_EQ(note->creationDate()->date(), QDate(1, 1, 1));
    EXPECT_EQ(Note::fileSize(path(QStringLiteral("gone.md"))), std::nullopt);

    writeFile(path(QStringLiteral("five.md")), "12345");
    EXPECT_EQ(Note::fileSize(path(QStringLiteral("five.md"))), 5);
}

TEST_F(NoteDatesTest, ListLabels) {
    writeFile(path(QStringLiteral("l.md")), "text");
    auto note = noteAt(QStringLiteral("l.md"));
    // A date of today is shown as a time and one of another day as a date. The check that the two
    // formats differ for the same moment keeps the first label check from passing by accident.
    const QDateTime today(QDate::currentDate(), QTime(9, 15));
    const QDateTime yesterday = today.addDays(-1);

    note->setModifiedLocalAt(today);
    // The explicit optional selects the overload for dates over the one that parses a text.
    note->setCreationDate(std::optional<QDateTime>(yesterday));
    EXPECT_EQ(note->getDateForLabel(), formatTimeForDisplay(today));
    EXPECT_EQ(note->getCreationDateForLabel(), formatDateForDisplay(yesterday));
    EXPECT_NE(formatTimeForDisplay(today), formatDateForDisplay(today));

    UserDefaultsManagement::setSort(SortBy::creationDate);
    // The list's order is the current search query's, resolved from the settings when set.
    Storage::shared().setSearchQuery(SearchQuery());
    EXPECT_EQ(note->getDateForLabel(), formatDateForDisplay(yesterday));

    UserDefaultsManagement::setHideDate(true);
    // With dates hidden the two labels differ in kind: one is an empty string, the other has no
    // value. A missing creation date, tested below, gives the same pair.
    EXPECT_EQ(note->getDateForLabel(), QString());
    EXPECT_EQ(note->getCreationDateForLabel(), std::nullopt);

    UserDefaultsManagement::setHideDate(false);
    note->setCreationDate(std::nullopt);
    EXPECT_EQ(note->getDateForLabel(), QString());
    EXPECT_EQ(note->getCreationDateForLabel(), std::nullopt);
}

TEST_F(NoteDatesTest, OlderThanThirtySeconds) {
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_FALSE(Note::isOlderThan30Seconds(std::nullopt));
    // The function reads the clock itself, a little after `now` was taken, so 29 and 31 leave a
    // second around the limit. No date and a future date both count as not older.
    EXPECT_FALSE(Note::isOlderThan30Seconds(now.addSecs(-29)));
    EXPECT_FALSE(Note::isOlderThan30Seconds(now.addSecs(60)));
    EXPECT_TRUE(Note::isOlderThan30Seconds(now.addSecs(-31)));
}
