/*
 * Derives the checksums that name a folder and keeps its settings record in a JSON file named by
 * its settings key. On reading, getSettings checks and decodes the file, then fetches the private
 * key from the secret store. Secrets still found in the file go through writeArchive, which hands
 * them to the store first and writes the file second. m_privateKeyStored carries from reading to
 * writing whether the store holds a key. settingsKey has to be set before any of this, because the
 * file name and the secret accounts are built from it.
 */
#include "core/Business/Project.h"

#include "core/Business/ProjectSecrets.h"
#include "core/Extensions/StringDigests.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// Folder keys and the settings archive.

namespace {
const QString kLongKeyPrefix = QStringLiteral("es.quirn.project-settings");
const QString kClassKey = QStringLiteral("$class");
const QString kClassName = QStringLiteral("ProjectSettings");
// Says that the folder's private key waits in the secret store.
const QString kPrivateKeyStored = QStringLiteral("gitPrivateKeyInSecretStore");

// The path is cleaned of trailing slashes and dot parts because relativeTo compares plain text.
QString documentsPath() {
    const QString documents = StandardFolders::documents();
    return documents.isEmpty() ? QString() : QDir::cleanPath(documents);
}

// The part of `path` below `base`, "" for `base` itself; absent when `path` does not lie there.
// Only a leading prefix ending at a component boundary counts, so two distinct folders never
// end up with the same remainder.
std::optional<QString> relativeTo(const QString &path, const QString &base) {
    if (base.isEmpty())
        return std::nullopt;
    if (path == base)
        return QString();
    // With base /home/u/Documents the prefix has 18 characters, so /home/u/Documents/Work gives
    // "/Work", while /home/u/Documents2 does not match. A base that already ends in a slash, such
    // as "/", gets no second one.
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    if (!path.startsWith(prefix))
        return std::nullopt;
    // One less than the prefix length, so that the remainder keeps its leading slash.
    return path.mid(prefix.size() - 1);
}

QString archivePath(const QString &longKey) {
    return StandardFolders::applicationSupport() + u'/' + longKey;
}
}

std::optional<QString> Project::getCloudDriveRelativePath() const {
    // No cloud container on this platform.
    return std::nullopt;
}

std::optional<QString> Project::getLocalDocumentsRelativePath() const {
    return relativeTo(folderPath(), documentsPath());
}

// The leading letter records which root the path is measured from, so a remainder and a full path
// with the same text still hash differently. The documents folder itself hashes just "l". Below it
// only the remainder counts, so the key survives a documents folder that lies elsewhere. Changing
// this text would change the key and lose sight of the saved settings.
QString Project::getSettingsKey() const {
    if (const auto cloud = getCloudDriveRelativePath())
        return md5(u'i' + *cloud);
    if (const auto local = getLocalDocumentsRelativePath())
        return md5(u'l' + *local);
    return md5(u'e' + folderPath());
}

QString Project::getLongSettingsKey() const {
    return kLongKeyPrefix + settingsKey;
}

QString Project::getMd5CheckSum() const {
    return md5(folderPath());
}

QString Project::getPathChecksum() const {
    const QString documents = documentsPath();
    if (UserDefaultsManagement::iCloudDrive() || documents.isEmpty())
        return md5(folderPath());
    // A folder outside the documents folder hashes its full path, one inside only its remainder,
    // such as "/Work". The documents folder itself would leave an empty text and is named "Local"
    // instead.
    const QString remainder = relativeTo(folderPath(), documents).value_or(folderPath());
    return md5(remainder.isEmpty() ? QStringLiteral("Local") : remainder);
}

std::optional<QString> Project::getRelativePath() const {
    return std::nullopt;
}

// The result tells whether the secrets reached the store, not whether the file was written. With
// onlyWithSecrets, a refused secret leaves the file untouched. A passphrase that was stored is
// cleared from `record`, so callers that need it afterwards must pass a copy.
bool Project::writeArchive(ProjectSettings &record, bool onlyWithSecrets) {
    ProjectSecrets secrets(settingsKey);
    bool secretsKept = true;
    if (record.gitPrivateKeyPassphrase && !record.gitPrivateKeyPassphrase->isEmpty()) {
        if (secrets.savePassphrase(*record.gitPrivateKeyPassphrase))
            record.gitPrivateKeyPassphrase.reset();
        else
            secretsKept = false;
    }
    if (record.gitPrivateKey) {
        if (secrets.savePrivateKey(*record.gitPrivateKey))
            m_privateKeyStored = true;
        else
            secretsKept = false;
    } else if (m_privateKeyStored && secrets.removePrivateKey()) {
        // The flag falls only once the item is deleted. After a failed removal it stays set, the
        // archive keeps its marker, and the next write tries again.
        m_privateKeyStored = false;
    }

    if (!secretsKept && onlyWithSecrets)
        return false;

    QJsonObject archive = record.encode();
    archive.insert(kClassKey, kClassName);
    // Only this marker goes into the file, never the key. It tells getSettings to ask the store,
    // which is thus left alone for folders without a key.
    if (m_privateKeyStored)
        archive.insert(kPrivateKeyStored, true);

    const QString folder = StandardFolders::applicationSupport();
    if (!StandardFolders::ensure(folder))
        return secretsKept;
    // A failed write leaves the previous archive whole; the record is written again next time.
    QSaveFile file(archivePath(getLongSettingsKey()));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(archive).toJson(QJsonDocument::Compact));
        // QSaveFile writes to a temporary file and replaces the real one only here. If an earlier
        // write failed, commit changes nothing.
        file.commit();
    }
    return secretsKept;
}

void Project::saveSettings() {
    writeArchive(settings, false);
}

std::optional<ProjectSettings> Project::getSettings() {
    QFile file(archivePath(getLongSettingsKey()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject archive = document.object();
    // The class name is checked first because decode accepts any object and would turn foreign
    // JSON into a record of fallback values.
    if (!document.isObject() || archive.value(kClassKey) != QJsonValue(kClassName))
        return std::nullopt;

    ProjectSettings record = ProjectSettings::decode(archive);
    // Must be taken before the key is fetched from the store below. Afterwards a stored key would
    // look like one from the file, and every read would rewrite the archive.
    const bool olderSecrets = record.gitPrivateKey.has_value() || record.gitPrivateKeyPassphrase.has_value();
    if (archive.value(kPrivateKeyStored).toBool()) {
        m_privateKeyStored = true;
        // A key still in the file wins over the stored one, since it is about to be moved to the
        // store.
        if (!record.gitPrivateKey)
            record.gitPrivateKey = ProjectSecrets(settingsKey).privateKey();
    }
    // Rewritten without them only once the secret store holds them; else the file keeps them.
    if (olderSecrets) {
        // A copy, because writeArchive may clear the passphrase even when it fails on the private
        // key. `record` gives it up only when everything was stored.
        ProjectSettings moved = record;
        if (writeArchive(moved, true))
            record.gitPrivateKeyPassphrase = moved.gitPrivateKeyPassphrase;
    }
    return record;
}

void Project::reloadSettings() {
    // Without a readable archive the current settings stay as they are.
    if (auto archived = getSettings())
        settings = std::move(*archived);
}
