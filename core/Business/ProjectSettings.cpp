/*
 * Turns a folder's settings record into a JSON object and back. The small readers at the top
 * answer an absent value both for a missing key and for a value of the wrong kind, and decode then
 * picks the fallback field by field. The two directions are not mirror images: encode leaves out
 * optional fields without a value and both secrets, while decode still looks for those secrets.
 */
#include "core/Business/ProjectSettings.h"

#include "core/UserDefaultsManagement.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {
const QString kSortBy = QStringLiteral("sortBy");
const QString kSortDirection = QStringLiteral("sortDirection");
const QString kShowInCommon = QStringLiteral("showInCommon");
const QString kShowInSidebar = QStringLiteral("showInSidebar");
const QString kShowNested = QStringLiteral("showNestedFoldersContent");
const QString kFirstLineAsTitle = QStringLiteral("firstLineAsTitle");
const QString kPriority = QStringLiteral("priority");
const QString kGitAutoPull = QStringLiteral("gitAutoPull");
const QString kGitOrigin = QStringLiteral("gitOrigin");
// Read by decode but not written by encode, as is kGitPassphrase. Adding either to encode would
// put a secret into the settings file.
const QString kGitPrivateKey = QStringLiteral("gitPrivateKey");
const QString kGitPublicKey = QStringLiteral("gitPublicKey");
const QString kGitPassphrase = QStringLiteral("gitPrivateKeyPassphrase");
const QString kNotesPreview = QStringLiteral("notesPreview");
const QString kNotesAPI = QStringLiteral("notesAPI");

std::optional<QString> stringOf(const QJsonObject &archive, const QString &key) {
    // For a missing key value() gives an undefined QJsonValue, which is no string, so one test
    // covers both the missing key and the wrong kind. The other readers rely on the same.
    const QJsonValue value = archive.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> booleanOf(const QJsonObject &archive, const QString &key) {
    const QJsonValue value = archive.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

// Integers only: a fraction or a value out of range is another kind.
std::optional<int> integerOf(const QJsonObject &archive, const QString &key) {
    const QJsonValue value = archive.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast because converting a double that does not fit into int
    // is undefined. So 3.0 gives 3, while 3.5 and 3000000000 (above 2147483647) give an absent
    // value.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

// Bytes are kept as standard base64 text.
std::optional<QByteArray> bytesOf(const QJsonObject &archive, const QString &key) {
    const auto text = stringOf(archive, key);
    if (!text)
        return std::nullopt;
    // Malformed base64 makes the field absent. An empty text decodes without error, so it gives a
    // present but empty array.
    const auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QStringList> stringsOf(const QJsonObject &archive, const QString &key) {
    const QJsonValue value = archive.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue &item : value.toArray()) {
        // One item of another kind rejects the whole list: ["a", 1] gives an absent value, not
        // ["a"], and decode then leaves notesPreview empty.
        if (!item.isString())
            return std::nullopt;
        result.append(item.toString());
    }
    return result;
}

std::optional<QMap<QString, QString>> stringMapOf(const QJsonObject &archive, const QString &key) {
    const QJsonValue value = archive.value(key);
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, QString> result;
    // Kept in a variable because begin and end must come from the same object, and each toObject()
    // call returns a new one.
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        result.insert(it.key(), it.value().toString());
    }
    return result;
}
}

// An empty text clears the field just as an absent one does, so "no origin" has a single form
// after this call.
void ProjectSettings::setOrigin(const std::optional<QString> &origin) {
    if (origin && !origin->isEmpty())
        gitOrigin = origin;
    else
        gitOrigin.reset();
}

bool ProjectSettings::isFirstLineAsTitle() const {
    // Tests whether a choice exists, not its value: a folder that chose false stays false even
    // when the global setting is true.
    return firstLineAsTitle ? *firstLineAsTitle : UserDefaultsManagement::firstLineAsTitle();
}

QJsonObject ProjectSettings::encode() const {
    QJsonObject archive;
    archive.insert(kSortBy, rawValue(sortBy));
    archive.insert(kSortDirection, rawValue(sortDirection));
    archive.insert(kShowInCommon, showInCommon);
    archive.insert(kShowInSidebar, showInSidebar);
    archive.insert(kShowNested, showNestedFoldersContent);
    archive.insert(kGitAutoPull, gitAutoPull);
    // Left out when the folder made no choice. Writing false instead would read back as a choice
    // and cut the folder off from the global setting.
    if (firstLineAsTitle)
        archive.insert(kFirstLineAsTitle, *firstLineAsTitle);
    archive.insert(kPriority, priority);
    if (gitOrigin)
        archive.insert(kGitOrigin, *gitOrigin);
    // JSON holds text, not raw bytes, hence base64. Its characters are all ASCII, so Latin-1
    // converts them without loss.
    if (gitPublicKey)
        archive.insert(kGitPublicKey, QString::fromLatin1(gitPublicKey->toBase64()));
    archive.insert(kNotesPreview, QJsonArray::fromStringList(notesPreview));
    // Absent and empty stay distinct: an empty map is written as an empty object and comes back as
    // a present, empty map, while an absent one writes no key.
    if (notesAPI) {
        QJsonObject map;
        for (auto it = notesAPI->begin(); it != notesAPI->end(); ++it)
            map.insert(it.key(), it.value());
        archive.insert(kNotesAPI, map);
    }
    return archive;
}

ProjectSettings ProjectSettings::decode(const QJsonObject &archive) {
    ProjectSettings settings;
    // A missing key keeps the initial value and an unknown text falls back to the same one, so
    // both end as SortBy::none. The direction below works alike with desc.
    if (const auto text = stringOf(archive, kSortBy))
        settings.sortBy = sortByFromRawValue(*text).value_or(SortBy::none);
    if (const auto text = stringOf(archive, kSortDirection))
        settings.sortDirection = sortDirectionFromRawValue(*text).value_or(SortDirection::desc);
    settings.showInCommon = booleanOf(archive, kShowInCommon).value_or(false);
    settings.showInSidebar = booleanOf(archive, kShowInSidebar).value_or(false);
    settings.showNestedFoldersContent = booleanOf(archive, kShowNested).value_or(false);
    // No fallback here, unlike the other Booleans, since absence itself has a meaning that
    // isFirstLineAsTitle resolves.
    settings.firstLineAsTitle = booleanOf(archive, kFirstLineAsTitle);
    settings.priority = integerOf(archive, kPriority).value_or(0);
    settings.gitAutoPull = booleanOf(archive, kGitAutoPull).value_or(false);
    settings.gitOrigin = stringOf(archive, kGitOrigin);
    settings.gitPrivateKey = bytesOf(archive, kGitPrivateKey);
    settings.gitPublicKey = bytesOf(archive, kGitPublicKey);
    settings.gitPrivateKeyPassphrase = stringOf(archive, kGitPassphrase);
    if (const auto names = stringsOf(archive, kNotesPreview))
        settings.notesPreview = *names;
    settings.notesAPI = stringMapOf(archive, kNotesAPI);
    return settings;
}
