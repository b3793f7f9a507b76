/*
 * Keeps a map from standardized file URL to the item's path in UTF-8 and mirrors it in a JSON
 * file. load() replaces the map with the file's content and passes each entry to restore(), which
 * files the item under `successfullyRestored` or `unavailable` by whether it can be reached now.
 * store() and remove() touch only the map. The save() without arguments writes the whole map over
 * the file, so entries to be kept must be in memory first: removeBy() loads them, and save(url)
 * reads them while the map is empty.
 */
#include "core/Business/SandboxBookmark.h"

#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Must run before any other call that may set errno.
QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Inverse of pathOf(): the two must agree on UTF-8, since restore() turns the stored bytes back
// into a path.
QByteArray dataFor(const QString &path) {
    return path.toUtf8();
}

// The path a bookmark stands for; empty for anything but an absolute path.
QString pathOf(const QByteArray &data) {
    const QString path = QString::fromUtf8(data);
    return QDir::isAbsolutePath(path) ? path : QString();
}

QUrl urlFor(const QString &path) {
    return standardized(QUrl::fromLocalFile(path));
}

// The file's object from path to path; absent when it is anything else.
std::optional<QMap<QUrl, QByteArray>> decode(const QJsonObject &object) {
    QMap<QUrl, QByteArray> result;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // One bad entry rejects the whole object, so callers get either a complete map or none and
        // leave `bookmarks` as it was.
        if (!QDir::isAbsolutePath(it.key()) || !it.value().isString() || pathOf(it.value().toString().toUtf8()).isEmpty())
            return std::nullopt;
        // Keys that standardize to the same URL collapse into one entry, the last one read.
        result.insert(urlFor(it.key()), it.value().toString().toUtf8());
    }
    return result;
}
}

SandboxBookmark &SandboxBookmark::sharedInstance() {
    static SandboxBookmark instance;
    return instance;
}

std::optional<QUrl> SandboxBookmark::bookmark() const {
    const QString folder = StandardFolders::applicationSupport();
    if (folder.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(folder + QStringLiteral("/Bookmarks.dict"));
}

void SandboxBookmark::load() {
    const auto file = bookmark();
    if (!file)
        return;
    QFile input(file->toLocalFile());
    if (!input.exists() || !input.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        Log::line(QStringLiteral("Failed to unarchive bookmarks: ") + error.errorString());
        return;
    }
    if (!document.isObject())
        return;
    const auto decoded = decode(document.object());
    if (!decoded)
        return;
    bookmarks = *decoded;
    // Walks the decoded copy and not `bookmarks`, because restore() may remove and insert entries
    // there.
    for (auto it = decoded->constBegin(); it != decoded->constEnd(); ++it)
        restore({it.key(), it.value()});
}

bool SandboxBookmark::restore(const std::pair<QUrl, QByteArray> &entry) {
    const auto &[key, data] = entry;
    const QString path = pathOf(data);
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    // An empty path is caught before stat(), so errno is read only when stat() has just failed.
    if (path.isEmpty() || ::stat(native.constData(), &status) != 0) {
        Log::line(QStringLiteral("Error restoring bookmarks: ") + (path.isEmpty() ? QStringLiteral("not a path") : errnoText()));
        // An unmounted disk comes back: the entry stays, unavailable for this run only.
        unavailable.insert(key);
        return false;
    }
    // A folder needs the execute right as well: without it the items inside cannot be reached,
    // even if their names can be listed.
    const int wanted = S_ISDIR(status.st_mode) ? (R_OK | X_OK) : R_OK;
    if (::access(native.constData(), wanted) != 0) {
        Log::line(QStringLiteral("Couldn't access: ") + path);
        unavailable.insert(key);
        return false;
    }
    const QUrl resolved = urlFor(path);
    UserDefaultsManagement::updateCustomStoragePath(key, resolved);
    // The stored path may name another place than the key, as after the file was edited. The entry
    // then moves under the URL its data stands for and the file is rewritten, so the next run
    // finds the two in agreement.
    if (resolved != key) {
        bookmarks.remove(key);
        bookmarks.insert(resolved, dataFor(path));
        save();
    }
    unavailable.remove(key);
    Log::line(QStringLiteral("Bookmark restored: ") + path);
    successfullyRestored.append(resolved);
    return true;
}

void SandboxBookmark::save() {
    const auto file = bookmark();
    if (!file)
        return;
    QJsonObject object;
    for (auto it = bookmarks.constBegin(); it != bookmarks.constEnd(); ++it)
        object.insert(it.key().toLocalFile(), QString::fromUtf8(it.value()));
    // The folder must exist before QSaveFile can open its temporary file in it. The old file is
    // replaced only by commit(), so a failed write leaves it intact.
    StandardFolders::ensure(StandardFolders::applicationSupport());
    QSaveFile output(file->toLocalFile());
    if (!output.open(QIODevice::WriteOnly) || output.write(QJsonDocument(object).toJson()) < 0 || !output.commit())
        Log::line(QStringLiteral("Failed to save bookmarks: ") + output.errorString());
}

void SandboxBookmark::store(const QUrl &url) {
    // A URL that is not local gives an empty path, which fails the absolute-path test below.
    const QString path = url.isLocalFile() ? standardized(url).toLocalFile() : QString();
    struct stat status {};
    if (!QDir::isAbsolutePath(path)) {
        Log::line(QStringLiteral("Not a local file: ") + url.toString(QUrl::FullyEncoded));
        Log::line(QStringLiteral("Error storing bookmarks"));
        return;
    }
    // An item that does not exist now is not remembered, and an older entry for it stays
    // unchanged.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        Log::line(errnoText() + QStringLiteral(": ") + path);
        Log::line(QStringLiteral("Error storing bookmarks"));
        return;
    }
    bookmarks.insert(urlFor(path), dataFor(path));
}

void SandboxBookmark::remove(const QUrl &url) {
    // Keys are held in standardized form, so the URL has to be brought into it to match.
    bookmarks.remove(standardized(url));
}

void SandboxBookmark::removeBy(const QUrl &url) {
    // Without this, save() could write an empty or partial map over the entries in the file.
    load();
    remove(url);
    save();
}

void SandboxBookmark::rename(const QUrl &url, const QUrl &newUrl) {
    // A path bookmark does not follow its item: the new entry names the new place.
    const QUrl target = standardized(newUrl);
    // The old entry stays beside the new one. Unlike store(), this does not ask whether the target
    // exists. When `url` has no entry, one left under the target would describe something else, so
    // it goes.
    if (bookmarks.contains(standardized(url)))
        bookmarks.insert(target, dataFor(target.toLocalFile()));
    else
        bookmarks.remove(target);
    save();
}

void SandboxBookmark::save(const QUrl &url) {
    // Fills an empty map from the file so that the write below keeps the other entries. This goes
    // through decode() directly and not load(), so nothing is restored or marked unavailable on
    // the way.
    if (bookmarks.isEmpty()) {
        if (const auto file = bookmark()) {
            QFile input(file->toLocalFile());
            if (input.open(QIODevice::ReadOnly)) {
                const QJsonDocument document = QJsonDocument::fromJson(input.readAll());
                if (document.isObject()) {
                    if (const auto decoded = decode(document.object()))
                        bookmarks = *decoded;
                }
            }
        }
    }
    store(url);
    save();
}

QList<QUrl> SandboxBookmark::getRestoredUrls() {
    // As long as nothing has been restored, each call reads the file again.
    if (successfullyRestored.isEmpty())
        load();
    return successfullyRestored;
}

void SandboxBookmark::resetBookmarksDb() {
    // Deletes the file only; the entries in memory stay, and a later save() writes them back.
    if (const auto file = bookmark())
        QFile::remove(file->toLocalFile());
}

bool SandboxBookmark::isUnavailable(const QUrl &url) const {
    return unavailable.contains(standardized(url));
}

bool SandboxBookmark::isInsideUnavailable(const QUrl &url) const {
    const QString path = standardized(url).toLocalFile();
    for (const QUrl &item : unavailable) {
        const QString itemPath = item.toLocalFile();
        // The added slash keeps a sibling out: with /media/disk unavailable, /media/disk/a is
        // inside but /media/disk2 is not.
        if (path == itemPath || path.startsWith(itemPath + u'/'))
            return true;
    }
    return false;
}
