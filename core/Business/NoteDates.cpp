// A note's creation and modification dates, its file size and the dates of its list row.
#include "core/Business/Note.h"

#include "core/Business/SortBy.h"
#include "core/Business/Storage.h"
#include "core/Business/TextBundleInfo.h"
#include "core/DecodingError.h"
#include "core/Extensions/DateFormatting.h"
#include "core/Extensions/FileCreationDate.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>

namespace {

enum class DateKind { modified, created };

// Turns Qt's invalid date into an absent one, so that the callers can fall back with a plain test
// or value_or.
std::optional<QDateTime> validOrAbsent(const QDateTime &date) {
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The bound keeps the conversion to milliseconds within 64 bits: 9,000,000,000,000 seconds are
// 9,000,000,000,000,000 ms. The limits themselves are accepted; a number beyond them counts as no
// date.
std::optional<QDateTime> dateFromUnixSeconds(std::int64_t seconds) {
    constexpr std::int64_t limit = 9'000'000'000'000LL;
    if (seconds > limit || seconds < -limit)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// A file without a creation date answers its modification date, so that comparing dates with
// the disk never stops for want of one.
std::optional<QDateTime> dateOf(const QUrl &url, const FileAttributes &attributes, DateKind kind) {
    const std::optional<QDateTime> modified = validOrAbsent(attributes.modificationDate);
    if (kind == DateKind::modified)
        return modified;
    // The stored date is asked first, so it overrides the creation date that the file system
    // reports.
    if (auto stored = storedCreationDate(url))
        return stored;
    if (attributes.creationDate && attributes.creationDate->isValid())
        return attributes.creationDate;
    return modified;
}

// Gives nullopt if the file cannot be opened or decoded, lacks the field, or holds a number out of
// range; fileDate then goes on to the text file.
std::optional<QDateTime> infoDate(const QUrl &bundle, DateKind kind) {
    QFile file(appendingPathComponent(bundle, QStringLiteral("info.json")).toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const TextBundleInfo info = TextBundleInfo::decode(file.readAll());
        const std::optional<std::int64_t> seconds = kind == DateKind::modified ? info.modified : info.created;
        if (seconds)
            return dateFromUnixSeconds(*seconds);
    } catch (const DecodingError &) {
    }
    return std::nullopt;
}

// Tries its sources in a fixed order and returns at the first that can be read: the pack of an
// unlocked note, "info.json" if the setting allows it, the content file, and last the note's own
// location.
std::optional<QDateTime> fileDate(const Note &note, DateKind kind) {
    if (note.isUnlocked()) {
        // For an unlocked note url() is still the pack, so the dates are the pack's and not those
        // of the temporary copy.
        if (const auto found = attributes(note.url()))
            return dateOf(note.url(), *found, kind);
    }

    if (note.isTextBundle() && UserDefaultsManagement::useTextBundleMetaToStoreDates()) {
        if (auto date = infoDate(note.getURL(), kind))
            return date;
    }

    if (const std::optional<QUrl> contentFile = note.getContentFileURL()) {
        const auto found = attributes(*contentFile);
        if (found)
            return dateOf(*contentFile, *found, kind);
        // errno is saved at once, because building the message could overwrite it.
        const int error = errno;
        Log::line((kind == DateKind::modified ? QStringLiteral("Note modification date load error: ")
                                              : QStringLiteral("Note creation date load error: ")) +
                  PosixError(error).localizedDescription());
    }

    const QUrl location = note.getURL();
    const QFileInfo info(location.toLocalFile());
    if (!info.exists())
        return std::nullopt;
    const std::optional<QDateTime> modified = validOrAbsent(info.lastModified());
    if (kind == DateKind::modified)
        return modified;
    if (auto stored = storedCreationDate(location))
        return stored;
    // birthTime() is invalid where the file system does not record it, and the modification date
    // then answers.
    if (auto birth = validOrAbsent(info.birthTime()))
        return birth;
    return modified;
}

// Throws PosixError, and then changes nothing of the note.
void writeCreationDate(Note &note, const QDateTime &date) {
    // The file attributes come first because they are what can throw: the note in memory takes the
    // date only after they are written.
    setFileCreationDate(note.url(), date);
    // A bundle's date is read from its text file, so the text file carries it too.
    if (note.isTextBundle()) {
        if (const std::optional<QUrl> contentFile = note.getContentFileURL())
            setFileCreationDate(*contentFile, date);
    }
    note.setCreationDate(std::optional<QDateTime>(date));

    // "info.json" is built from the note itself, so it must come after setCreationDate to get the
    // new date.
    if (note.isTextBundle()) {
        // A failed write leaves the old file; the attribute already holds the date.
        QSaveFile info(appendingPathComponent(note.getURL(), QStringLiteral("info.json")).toLocalFile());
        if (info.open(QIODevice::WriteOnly)) {
            info.write(note.getTextBundleJsonInfo().toUtf8());
            info.commit();
        }
    }
}

// Stands in for a date that could not be read. It is a valid date, so the note can still be
// compared, and it sorts as very old.
QDateTime distantPast() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QString labelFor(const QDateTime &date) {
    // The day is compared in local time. At UTC+2, a date of 23:30 UTC on 4 May is 01:30 on 5 May,
    // so during 5 May it shows as a time and not as a date.
    if (date.toLocalTime().date() == QDate::currentDate())
        return formatTimeForDisplay(date);
    return formatDateForDisplay(date);
}

} // namespace

std::optional<QDateTime> Note::getFileModifiedDate() const {
    return fileDate(*this, DateKind::modified);
}

std::optional<QDateTime> Note::getFileCreationDate() const {
    return fileDate(*this, DateKind::created);
}

void Note::loadModifiedLocalAt() {
    setModifiedLocalAt(getFileModifiedDate().value_or(distantPast()));
}

void Note::loadCreationDate() {
    setCreationDate(std::optional<QDateTime>(getFileCreationDate().value_or(distantPast())));
}

// The text must fit the pattern, as "2024-03-05 14:07:00" does, and is taken as local time. Text
// that does not parse gives false before anything is written.
bool Note::setCreationDate(const QString &string) {
    const QDateTime date = QLocale::system().toDateTime(string, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!date.isValid())
        return false;
    try {
        writeCreationDate(*this, date);
    } catch (const PosixError &error) {
        Log::line(error.localizedDescription());
        return false;
    }
    return true;
}

// Does the same for a ready date, but reports a failure only through its result, without a log
// line.
bool Note::setCreationDateDate(const QDateTime &date) {
    try {
        writeCreationDate(*this, date);
    } catch (const PosixError &) {
        return false;
    }
    return true;
}

std::optional<qint64> Note::fileSize(const QString &atPath) {
    const auto found = attributes(QUrl::fromLocalFile(atPath));
    if (!found) {
        // Read before the log text is built, which could change errno.
        const int error = errno;
        Log::line(QStringLiteral("Error retrieving file size: ") + PosixError(error).localizedDescription());
        return std::nullopt;
    }
    return static_cast<qint64>(found->size);
}

// Shows the date the list is sorted by when that is the creation date, and the modification date
// for every other order. The label is empty if dates are hidden or the date is missing or invalid.
QString Note::getDateForLabel() const {
    if (UserDefaultsManagement::hideDate())
        return {};
    std::optional<QDateTime> date = modifiedLocalAt();
    if (Storage::shared().getSortByState() == SortBy::creationDate)
        date = creationDate();
    if (!date || !date->isValid())
        return {};
    return labelFor(*date);
}

std::optional<QString> Note::getCreationDateForLabel() const {
    const std::optional<QDateTime> date = creationDate();
    if (!date || UserDefaultsManagement::hideDate())
        return std::nullopt;
    return labelFor(*date);
}

// Strictly more than 30,000 ms: exactly 30 seconds gives false. So does a date in the future,
// whose difference is negative, and an absent one.
bool Note::isOlderThan30Seconds(const std::optional<QDateTime> &from) {
    if (!from)
        return false;
    return from->msecsTo(QDateTime::currentDateTime()) > 30'000;
}
