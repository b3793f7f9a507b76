#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/StorageTables.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/Log.h"
#include "platform/StandardFolders.h"

#include <QMimeDatabase>
#include <QSet>

#include <unordered_map>

namespace {
// A note's identity in the registry: its folder's URL and its file name, both exact.
struct NoteKey {
    QUrl project;
    QString name;
    friend bool operator==(const NoteKey &, const NoteKey &) = default;
};

size_t qHash(const NoteKey &key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.project, key.name);
}

NoteKey keyOf(const Note &note) {
    const auto folder = note.project();
    return {folder ? folder->url : QUrl(), note.name()};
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

void Storage::setNoteList(const QList<std::shared_ptr<Note>> &replacement) {
    const std::lock_guard lock(noteListLock);
    notes = replacement;
}

void Storage::add(const std::shared_ptr<Note> &note) {
    const std::lock_guard lock(noteListLock);
    if (contains(*note)) {
        logDuplicate(*note);
        return;
    }
    notes.append(note);
}

bool Storage::contains(const Note &note) const {
    const NoteKey key = keyOf(note);
    const std::lock_guard lock(noteListLock);
    return std::any_of(notes.cbegin(), notes.cend(), [&](const auto &registered) {
        return registered->name() == key.name && keyOf(*registered) == key;
    });
}

int Storage::getNextId() const {
    const std::lock_guard lock(noteListLock);
    return int(notes.size());
}

void Storage::add(const QList<std::shared_ptr<Note>> &added) {
    const std::lock_guard lock(noteListLock);
    // One key set per call: loading a folder of n notes into m costs n + m, not n times m.
    // Only registered notes of the folders being added to can collide; whether a folder is one
    // of them is decided once per folder object.
    QSet<QUrl> folders;
    for (const auto &note : added)
        folders.insert(keyOf(*note).project);
    std::unordered_map<const Project *, bool> relevant;
    QSet<NoteKey> keys;
    keys.reserve(added.size());
    for (const auto &registered : notes) {
        const auto folder = registered->project();
        auto [place, isNew] = relevant.try_emplace(folder.get(), false);
        if (isNew)
            place->second = folders.contains(folder ? folder->url : QUrl());
        if (place->second)
            keys.insert(keyOf(*registered));
    }
    for (const auto &note : added) {
        const NoteKey key = keyOf(*note);
        if (keys.contains(key)) {
            logDuplicate(*note);
            continue;
        }
        keys.insert(key);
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
