/*
 * Holds the settings for git and backups: the repositories folder, the intervals, the commit
 * message, the origin and the private key. Most are plain entries read with a default or as an
 * optional. gitStorage() does more, since reading it can create a folder on disk. The private key
 * goes through the secret helpers instead of the plain ones, and its setter is the one here that
 * reports a result.
 */
#include "core/UserDefaultsManagement.h"

#include "platform/KeyValueStore.h"
#include "platform/StandardFolders.h"

#include <QDir>

// Git and backups.

#define QUIRNEL_FLAG(getter, setter, key, defaultValue)                                                               \
    bool UserDefaultsManagement::getter() { return flag(QStringLiteral(key), defaultValue); }                          \
    void UserDefaultsManagement::setter(bool value) { setFlag(QStringLiteral(key), value); }

// Both paths return a URL, so the optional is never empty, but that does not promise that the
// folder exists: the result of ensure() is not looked at.
std::optional<QUrl> UserDefaultsManagement::gitStorage() {
    // A URL that is not a local file is returned without the folder check, as toLocalFile() has
    // only an empty path to give for it.
    if (const auto stored = location(QStringLiteral("gitStorage"))) {
        // A folder that cannot be made is still the one the user chose.
        if (stored->isLocalFile() && !QDir(stored->toLocalFile()).exists())
            StandardFolders::ensure(stored->toLocalFile());
        return stored;
    }
    // The default is worked out on each call and not written to "gitStorage", so the entry stays
    // unset until a folder is chosen.
    const QString repositories = StandardFolders::applicationSupport() + QStringLiteral("/Repositories");
    StandardFolders::ensure(repositories);
    return QUrl::fromLocalFile(repositories);
}
void UserDefaultsManagement::setGitStorage(const std::optional<QUrl> &value) {
    setLocation(QStringLiteral("gitStorage"), value);
}

QUIRNEL_FLAG(separateRepo, setSeparateRepo, "separateRepo", false)
QUIRNEL_FLAG(backupManually, setBackupManually, "backupManually", true)

int UserDefaultsManagement::snapshotsInterval() {
    return wholeNumber(QStringLiteral("snapshotsInterval"), DefaultSnapshotsInterval);
}
void UserDefaultsManagement::setSnapshotsInterval(int value) {
    setWholeNumber(QStringLiteral("snapshotsInterval"), value);
}

// The minutes have their own key and default constant, apart from snapshotsInterval(); setting one
// leaves the other as it was.
int UserDefaultsManagement::snapshotsIntervalMinutes() {
    return wholeNumber(QStringLiteral("snapshotsIntervalMinutes"), DefaultSnapshotsIntervalMinutes);
}
void UserDefaultsManagement::setSnapshotsIntervalMinutes(int value) {
    setWholeNumber(QStringLiteral("snapshotsIntervalMinutes"), value);
}

int UserDefaultsManagement::pullInterval() {
    return wholeNumber(QStringLiteral("pullInterval"), 10);
}
void UserDefaultsManagement::setPullInterval(int value) {
    setWholeNumber(QStringLiteral("pullInterval"), value);
}

QUIRNEL_FLAG(askCommitMessage, setAskCommitMessage, "askCommitMessage", false)

std::optional<QString> UserDefaultsManagement::lastCommitMessage() {
    // An empty text counts as no message, so callers need only one test. The setter does not
    // filter, so an empty text set there reads back as no value.
    return optionalNonEmptyText(QStringLiteral("lastCommitMessage"));
}
void UserDefaultsManagement::setLastCommitMessage(const std::optional<QString> &value) {
    setOptionalText(QStringLiteral("lastCommitMessage"), value);
}

// Treated like the commit message: an origin field left blank reads as no origin.
std::optional<QString> UserDefaultsManagement::gitOrigin() {
    return optionalNonEmptyText(QStringLiteral("gitOrigin"));
}
void UserDefaultsManagement::setGitOrigin(const std::optional<QString> &value) {
    setOptionalText(QStringLiteral("gitOrigin"), value);
}

std::optional<QByteArray> UserDefaultsManagement::gitPrivateKeyData() {
    return secretBytes(QStringLiteral("gitPrivateKeyData"));
}
// The result comes from the secret helper and should be checked before relying on the key being
// kept; the other setters here return nothing.
bool UserDefaultsManagement::setGitPrivateKeyData(const std::optional<QByteArray> &value) {
    return setSecretBytes(QStringLiteral("gitPrivateKeyData"), value);
}
