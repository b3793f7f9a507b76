/*
 * Decides which folder holds the notes and keeps the settings for files, naming and first launch.
 * storagePath() tries the custom folder, then the cloud container, then a folder of our own, and
 * the branch that succeeds records its kind with setStorageType(); asking for the path therefore
 * also writes a setting. storageUrl() builds on it and returns a normalised URL. Choices such as
 * the container or the naming are stored as numbers, and a number without a match falls back to a
 * default on reading.
 */
#include "core/UserDefaultsManagement.h"

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <unistd.h>

// Storage, files and naming.

#define QUIRNEL_FLAG(getter, setter, key, defaultValue)                                                               \
    bool UserDefaultsManagement::getter() { return flag(QStringLiteral(key), defaultValue); }                          \
    void UserDefaultsManagement::setter(bool value) { setFlag(QStringLiteral(key), value); }

namespace {
// Only the user's own home is expanded: "~/notes" becomes the home path plus "/notes", as mid(1)
// keeps the slash. A path such as "~other/notes" stays as it is.
QString expandTilde(const QString &path) {
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// Works on the text alone, so the folder need not exist and links are not followed. The tilde goes
// first, then cleanPath() resolves "..", doubled slashes and a trailing one: "~/a/../notes/"
// becomes "notes" in the home folder.
QString standardised(const QString &path) {
    return QDir::cleanPath(expandTilde(path));
}

// A URL's path as the rest of the program writes paths: no trailing "/" but for the root.
QString pathOf(const QUrl &url) {
    // The loop removes several slashes, so "/notes//" becomes "/notes"; the size test keeps "/"
    // from becoming empty.
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}
}

// On success this getter also records the storage type as custom. On failure it leaves the type
// alone, and storagePath() records the one it falls back to.
std::optional<QString> UserDefaultsManagement::customStoragePath() {
    const auto path = optionalText(QStringLiteral("storageUrl"));
    if (!path)
        return std::nullopt;
    // The test fails for a missing folder as well as for one without write permission.
    // encodeName() turns the path into the bytes the file system uses, and that temporary array
    // lives until the call has returned.
    if (::access(QFile::encodeName(*path).constData(), W_OK) == 0) {
        setStorageType(StorageType::custom);
        return path;
    }
    // "storageUrl" stays, so the folder is used again once it is writable.
    Log::line(QStringLiteral("Storage path not accessible, settings resetted to default"));
    return std::nullopt;
}
void UserDefaultsManagement::setCustomStoragePath(const std::optional<QString> &value) {
    setOptionalText(QStringLiteral("storageUrl"), value);
}

std::optional<QUrl> UserDefaultsManagement::iCloudDocumentsContainer() {
    return std::nullopt;
}

// The order sets the priority: a usable custom folder hides the other two.
std::optional<QString> UserDefaultsManagement::storagePath() {
    if (const auto custom = customStoragePath())
        return custom;
    if (const auto cloud = iCloudDocumentsContainer()) {
        setStorageType(StorageType::iCloudDrive);
        return cloud->toLocalFile();
    }
    // Our own folder inside the documents folder, never the whole of it.
    const QString documents = StandardFolders::defaultStorageRoot();
    // The folder must exist before the type is recorded. If it cannot be made, there is no path
    // and the stored type stays what it was.
    if (!StandardFolders::ensure(documents))
        return std::nullopt;
    setStorageType(StorageType::local);
    return documents;
}

// Normalising here lets different spellings of one folder, such as with and without a trailing
// slash, give the same URL.
std::optional<QUrl> UserDefaultsManagement::storageUrl() {
    const auto path = storagePath();
    if (!path)
        return std::nullopt;
    return QUrl::fromLocalFile(standardised(*path));
}

// Keeps the setting pointing at the storage folder after it has moved. With "/data/notes/" stored,
// a move from /data/notes to /data/archive stores "/data/archive". Only an exact match counts: a
// stored "/data/notes/work" is not changed when its parent moves.
void UserDefaultsManagement::updateCustomStoragePath(const QUrl &from, const QUrl &to) {
    const auto stored = optionalText(QStringLiteral("storageUrl"));
    if (!stored)
        return;
    const QString fromPath = standardised(from.toLocalFile());
    if (standardised(*stored) != fromPath)
        return;
    // When both ends are the same folder, the stored spelling is left untouched.
    if (fromPath == standardised(to.toLocalFile()))
        return;
    setText(QStringLiteral("storageUrl"), pathOf(to));
}

// A missing entry and an unknown number both read as none, so callers cannot tell them apart.
StorageType UserDefaultsManagement::storageType() {
    const auto number = optionalWholeNumber(QStringLiteral("storageType"));
    return number ? storageTypeFromRawValue(*number).value_or(StorageType::none) : StorageType::none;
}
void UserDefaultsManagement::setStorageType(StorageType value) {
    setWholeNumber(QStringLiteral("storageType"), rawValue(value));
}

QUIRNEL_FLAG(iCloudDrive, setICloudDrive, "iCloudDrive", true)

NoteContainer UserDefaultsManagement::fileContainer() {
    const auto number = optionalWholeNumber(QStringLiteral("noteContainer"));
    return number ? noteContainerFromRawValue(*number).value_or(NoteContainer::none) : NoteContainer::none;
}
void UserDefaultsManagement::setFileContainer(NoteContainer value) {
    setWholeNumber(QStringLiteral("noteContainer"), rawValue(value));
}

// The default has no leading dot; code that builds a file name must add it.
QString UserDefaultsManagement::noteExtension() {
    return text(QStringLiteral("noteExtension"), QStringLiteral("markdown"));
}
void UserDefaultsManagement::setNoteExtension(const QString &value) {
    setText(QStringLiteral("noteExtension"), value);
}

NoteType UserDefaultsManagement::fileFormat() {
    return NoteType::Markdown;
}
void UserDefaultsManagement::setFileFormat(NoteType) {
    setWholeNumber(QStringLiteral("noteType"), 1);
}

// Unlike the storage type, a missing or unknown number gives a working choice here, autoRename.
SettingsFilesNaming UserDefaultsManagement::naming() {
    const auto number = optionalWholeNumber(QStringLiteral("naming"));
    return number ? settingsFilesNamingFromRawValue(*number).value_or(SettingsFilesNaming::autoRename)
                  : SettingsFilesNaming::autoRename;
}
void UserDefaultsManagement::setNaming(SettingsFilesNaming value) {
    setWholeNumber(QStringLiteral("naming"), rawValue(value));
}

std::optional<QUrl> UserDefaultsManagement::trashURL() {
    return location(QStringLiteral("trashKey"));
}
void UserDefaultsManagement::setTrashURL(const std::optional<QUrl> &value) {
    setLocation(QStringLiteral("trashKey"), value);
}

QString UserDefaultsManagement::externalEditor() {
    // The desktop's opener for the note's type.
    return optionalNonEmptyText(QStringLiteral("externalEditorApp")).value_or(QStringLiteral("xdg-open"));
}
// Setting an empty text brings the default back, because the getter treats an empty entry as
// unset.
void UserDefaultsManagement::setExternalEditor(const QString &value) {
    setText(QStringLiteral("externalEditorApp"), value);
}

QUIRNEL_FLAG(useTextBundleMetaToStoreDates, setUseTextBundleMetaToStoreDates, "useTextBundleToStoreDates", false)
QUIRNEL_FLAG(automaticConflictsResolution, setAutomaticConflictsResolution, "automaticConflictsResolution", false)

int UserDefaultsManagement::maxChildDirs() {
    // 200 is the floor as well as the default: a stored 50 reads as 200 and a stored 500 as 500.
    // The setter does not apply the floor.
    return std::max(wholeNumber(QStringLiteral("maxChildDirs"), 200), 200);
}
void UserDefaultsManagement::setMaxChildDirs(int value) {
    setWholeNumber(QStringLiteral("maxChildDirs"), value);
}

// All three read as true in a fresh store, so they stay true until some code writes false.
// showWelcome is stored as "welcome2026"; a new key there would make it true again for everyone.
QUIRNEL_FLAG(crashedLastTime, setCrashedLastTime, "crashedLastTime", true)
QUIRNEL_FLAG(isFirstLaunch, setIsFirstLaunch, "isFirstLaunch", true)
QUIRNEL_FLAG(showWelcome, setShowWelcome, "welcome2026", true)

std::optional<QDateTime> UserDefaultsManagement::lastNews() {
    return shared().date(QStringLiteral("lastNews"));
}
void UserDefaultsManagement::setLastNews(const std::optional<QDateTime> &value) {
    // No date removes the entry, so nothing stored always means no news date.
    if (value)
        shared().setDate(QStringLiteral("lastNews"), *value);
    else
        shared().remove(QStringLiteral("lastNews"));
}
