/*
 * Fixes the raw numbers and strings of small settings enums and the way back from them, so that a
 * changed value or a looser match is noticed. Converting a raw value gives an empty optional when
 * it names no case, while looking up a container by extension falls back to a case. The last test
 * checks the base names for new files by their pattern, since those made from a UUID or the clock
 * differ from call to call.
 */
#include "core/Business/NoteContainer.h"
#include "core/Business/NoteType.h"
#include "core/Business/ProgressState.h"
#include "core/Business/SettingsFilesNaming.h"
#include "core/Business/SortBy.h"
#include "core/Business/SortDirection.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(NoteContainer, NumbersExtensionsAndTypes) {
    // Raw values run from 1 to 4, so 0 and 5 lie just outside; 0 does not mean none, which is 1.
    for (int n : {0, -1, 5})
        EXPECT_EQ(noteContainerFromRawValue(n), std::nullopt) << n;
    EXPECT_EQ(noteContainerFromRawValue(1), NoteContainer::none);
    EXPECT_EQ(noteContainerFromRawValue(4), NoteContainer::encryptedTextPack);
    EXPECT_EQ(rawValue(NoteContainer::textBundleV2), 3);
    EXPECT_EQ(noteContainerWithExt(QStringLiteral("textbundle")), NoteContainer::textBundleV2);
    EXPECT_EQ(noteContainerWithExt(QStringLiteral("etp")), NoteContainer::encryptedTextPack);
    // Extensions are matched with case, and an unknown one gives none and not an empty optional.
    for (const char *ext : {"TextBundle", "ETP", "md", ""})
        EXPECT_EQ(noteContainerWithExt(QLatin1String(ext)), NoteContainer::none) << ext;
    EXPECT_EQ(uti(NoteContainer::none), QString());
    EXPECT_EQ(uti(NoteContainer::encryptedTextPack), QStringLiteral("es.quirn.etp.package"));
    EXPECT_EQ(noteTypeFromRawValue(QStringLiteral("md")), NoteType::Markdown);
    EXPECT_EQ(noteTypeFromRawValue(QStringLiteral("txt")), std::nullopt);
    EXPECT_EQ(uti(NoteType::Markdown), QStringLiteral("net.daringfireball.markdown"));
}

TEST(SortBy, RawValuesAreTheCaseNames) {
    for (SortBy s : {SortBy::none, SortBy::modificationDate, SortBy::creationDate, SortBy::title})
        EXPECT_EQ(sortByFromRawValue(rawValue(s)), s);
    EXPECT_EQ(rawValue(SortBy::creationDate), QStringLiteral("creationDate"));
    // The raw value is "title"; matching is by exact case.
    EXPECT_EQ(sortByFromRawValue(QStringLiteral("Title")), std::nullopt);
    EXPECT_EQ(sortDirectionFromRawValue(QStringLiteral("asc")), SortDirection::asc);
    EXPECT_EQ(rawValue(SortDirection::desc), QStringLiteral("desc"));
    EXPECT_EQ(sortDirectionFromRawValue(QStringLiteral("down")), std::nullopt);
}

TEST(ProgressState, OnlyItsThreeCodesGiveACase) {
    for (ProgressState state : {ProgressState::none, ProgressState::incomplete, ProgressState::done})
        EXPECT_EQ(progressStateFromRawValue(rawValue(state)), state);
    EXPECT_EQ(rawValue(ProgressState::incomplete), QStringLiteral("incomplete"));
    // Text is neither trimmed nor lower-cased: "done " with its trailing space is no case.
    for (const char *text : {"", "None", "done ", "started"})
        EXPECT_EQ(progressStateFromRawValue(QLatin1String(text)), std::nullopt) << text;
}

TEST(SettingsFilesNaming, NumbersAndBaseNames) {
    EXPECT_EQ(settingsFilesNamingFromRawValue(6), std::nullopt);
    EXPECT_EQ(settingsFilesNamingFromRawValue(-1), std::nullopt);
    EXPECT_EQ(settingsFilesNamingFromRawValue(5), SettingsFilesNaming::autoRenameNew);
    // Upper-case digits without braces, unlike the text QUuid gives by default, which is
    // lower-case and in braces.
    const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    for (auto naming : {SettingsFilesNaming::uuid, SettingsFilesNaming::autoRename, SettingsFilesNaming::autoRenameNew}) {
        const QString first = getName(naming);
        EXPECT_TRUE(uuid.match(first).hasMatch()) << first.toStdString();
        // A second call must give another name, so the UUID is made anew for each file.
        EXPECT_NE(getName(naming), first);
    }
    EXPECT_EQ(getName(SettingsFilesNaming::untitledNote), QStringLiteral("Untitled Note"));
    // Fourteen digits with no separators; only their number is checked, not that they form a real
    // date.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}$")).match(getName(SettingsFilesNaming::date)).hasMatch());
    const QString alt = getName(SettingsFilesNaming::altDate);
    const auto match = QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d (\\d\\d)\\.\\d\\d\\.\\d\\d (AM|PM)$")).match(alt);
    // Stops here on a mismatch, since the hour below is read from the first captured group.
    ASSERT_TRUE(match.hasMatch()) << alt.toStdString();
    const int hour = match.captured(1).toInt();
    // On this clock 13:05:09 reads "01.05.09 PM" and midnight has hour 12, so 00 and 13 are both
    // wrong.
    EXPECT_TRUE(hour >= 1 && hour <= 12) << "12-hour clock: " << alt.toStdString();
}
