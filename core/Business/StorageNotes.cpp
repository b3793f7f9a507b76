#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/StorageTables.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/Log.h"
#include "platform/StandardFolders.h"

#include <QMimeDatabase>

namespace {
bool sameFolderAndName(const Note &a, const Note &b) {
    const auto first = a.project();
    const auto second = b.project();
    const QUrl firstUrl = first ? first->url : QUrl();
    const QUrl secondUrl = second ? second->url : QUrl();
    return firstUrl == secondUrl && a.name() == b.name();
}

void logDuplicate(const Note &note) {
    Log::line(QStringLiteral("Note already exists: ") + note.name() + QStringLiteral(" (") +
              note.url().toString(QUrl::FullyEncoded) + u')');
}
}

QList<std::shared_ptr<Note>> Storage::noteList() const {
    const std::lock_guard lock(noteListLock);
    return notes;
}

void Storage::add(const std::shared_ptr<Note> &note) {
    add(QList<std::shared_ptr<Note>>{note});
}

void Storage::add(const QList<std::shared_ptr<Note>> &added) {
    const std::lock_guard lock(noteListLock);
    for (const auto &note : added) {
        const bool exists = std::any_of(notes.cbegin(), notes.cend(),
                                        [&](const auto &registered) { return sameFolderAndName(*registered, *note); });
        if (exists)
            logDuplicate(*note);
        else
            notes.append(note);
    }
}

void Storage::removeBy(const std::shared_ptr<Note> &note) {
    const std::lock_guard lock(noteListLock);
    const qsizetype index = notes.indexOf(note);
    if (index >= 0)
        notes.removeAt(index);
}

std::shared_ptr<Note> Storage::getBy(const QUrl &url, bool caseSensitive) const {
    const auto fold = [caseSensitive](const QString &path) { return caseSensitive ? path : path.toLower(); };
    const QString wanted = fold(standardized(url).path(QUrl::FullyDecoded));
    const std::lock_guard lock(noteListLock);
    for (const auto &note : notes) {
        if (fold(note->url().path(QUrl::FullyDecoded)) == wanted)
            return note;
    }
    return nullptr;
}

bool Storage::isValidNote(const QUrl &url) {
    const bool accepted = StorageTables::allowedExtensions().contains(pathExtension(url)) || isValidUTI(url);
    if (!accepted)
        return false;
    const QStringList components = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    return components.size() < 2 || !components.at(components.size() - 2).startsWith(u'.');
}

bool Storage::isValidUTI(const QUrl &url) {
    const auto found = attributes(url);
    if (!found || found->size > 99'999'999 || found->type == FileAttributes::Type::directory)
        return false;
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(url.toLocalFile());
    return type.isValid() && type.inherits(QStringLiteral("text/plain"));
}

std::optional<QUrl> Storage::getCacheDir() {
    const QString folder = StandardFolders::caches();
    if (!StandardFolders::ensure(folder))
        return std::nullopt;
    return QUrl::fromLocalFile(folder);
}
