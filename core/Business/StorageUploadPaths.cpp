/*
 * Keeps the notes' upload paths across runs and moves API ids from an older stored form onto the
 * notes. Both stored forms are JSON objects keyed by note address and are read by the same parser.
 * Restoring and migrating look notes up by address, so the notes must be loaded first.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PrivateTempFolder.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

// The stored form: a JSON object from note URL to text. Absent when it is no such object.
std::optional<QList<std::pair<QUrl, QString>>> urlToTextMap(const std::optional<QByteArray> &data) {
    if (!data)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QList<std::pair<QUrl, QString>> entries;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QUrl url(it.key());
        // One bad entry rejects the whole map, so callers never act on half of it. An empty object
        // is valid and gives an empty list.
        if (!url.isValid() || !it.value().isString())
            return std::nullopt;
        entries.append({url, it.value().toString()});
    }
    return entries;
}


} // namespace

// Replaces the whole stored map, so a note that has lost its path drops out.
void Storage::saveUploadPaths() {
    QJsonObject paths;
    for (const auto &note : noteList()) {
        const std::optional<QString> path = note->uploadPath();
        // Paths under two characters are left out: "/" is not stored, "/a" is.
        if (path && path->size() >= 2)
            paths.insert(note->url().toString(QUrl::FullyEncoded), *path);
    }
    UserDefaultsManagement::setSftpUploadBookmarksData(QJsonDocument(paths).toJson(QJsonDocument::Compact));
}

void Storage::restoreUploadPaths() {
    const auto entries = urlToTextMap(UserDefaultsManagement::sftpUploadBookmarksData());
    if (!entries)
        return;
    for (const auto &[url, path] : *entries) {
        if (const auto note = getBy(url, false))
            note->setUploadPath(path);
    }
}

// Having no old key ends the migration at once, so it does not run again after the key has been
// moved.
void Storage::migrationAPIIds() {
    const std::optional<QString> oldKey = UserDefaultsManagement::deprecatedUploadKey();
    if (!oldKey)
        return;
    // The plain copy goes only once the secret store holds the key, so it is never lost.
    if (!UserDefaultsManagement::setUploadKey(*oldKey))
        return;
    UserDefaultsManagement::setDeprecatedUploadKey(std::nullopt);

    const auto entries = urlToTextMap(UserDefaultsManagement::apiBookmarksData());
    if (!entries)
        return;
    for (const auto &[url, id] : *entries) {
        const auto note = getBy(url, false);
        // An id the note already has wins over the stored one.
        if (!note || note->apiId())
            continue;
        note->setApiId(id);
        if (const auto project = note->project())
            project->saveWebAPI();
    }
    // Cleared after the loop, when the ids have been handed to their notes and projects; an
    // unreadable map returns earlier and stays stored.
    UserDefaultsManagement::setApiBookmarksData(std::nullopt);
}

// Falls back from the application support folder to the private temporary folder, then to the
// system's. The trailing slash marks the address as a folder.
QUrl Storage::getRevisionsHistoryDocumentsSupport() {
    QString base = StandardFolders::applicationSupport();
    if (base.isEmpty())
        base = PrivateTempFolder::path().value_or(QDir::tempPath());
    return QUrl::fromLocalFile(base + QStringLiteral("/.revisions/"));
}
