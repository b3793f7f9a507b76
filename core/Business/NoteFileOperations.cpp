// Moving, renaming, naming copies of and removing a note's file or bundle.
#include "core/Business/Note.h"

#include "core/Business/NameHelper.h"
#include "core/Business/NoteAttachmentUse.h"
#include "core/Business/Project.h"
#include "core/Business/SettingsFilesNaming.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/ExistsAt.h"
#include "core/Extensions/Graphemes.h"
#include "core/Extensions/StringPredicates.h"
#include "core/Extensions/UrlPaths.h"
#include "core/RegularExpression.h"
#include "core/UserDefaultsManagement.h"
#include "platform/FileMove.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QFile>

#include <limits>

namespace {

constexpr qsizetype autoRenameLength = 64;

QString withoutColonsAndSlashes(QString text) {
    text.remove(u':');
    text.remove(u'/');
    return text;
}

// An optional sign and decimal digits, in range once one is added.
std::optional<qint64> wholeNumber(const QString &word) {
    qsizetype start = word.startsWith(u'+') || word.startsWith(u'-') ? 1 : 0;
    if (start == word.size())
        return std::nullopt;
    for (qsizetype i = start; i < word.size(); ++i) {
        if (word[i] < u'0' || word[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = word.toLongLong(&ok);
    if (!ok || number == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return number;
}

// "Plan 2024" counts on to "Plan 2025"; other names get " <counter>".
QString nextCandidate(const QString &candidate, int &counter) {
    QStringList words = candidate.split(u' ', Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        if (const std::optional<qint64> number = wholeNumber(words.last())) {
            words.removeLast();
            return words.join(u' ') + u' ' + QString::number(*number + 1);
        }
    }
    return candidate + u' ' + QString::number(counter++);
}

// A leading Markdown heading marker: one to six "#" and a blank.
QString withoutHeadingMarker(const QString &title) {
    qsizetype hashes = 0;
    while (hashes < title.size() && title[hashes] == u'#')
        ++hashes;
    if (hashes >= 1 && hashes <= 6 && hashes < title.size() && title[hashes] == u' ')
        return title.mid(hashes + 1);
    return title;
}

void logRemoveError(const QUrl &url, const PosixError &error) {
    Log::line(QStringLiteral("Remove file error: ") + error.localizedDescription());
    Log::line(QStringLiteral("Error details: {path: ") + url.toLocalFile() + QStringLiteral(", errno: ") +
              QString::number(error.code()) + u'}');
}

} // namespace

bool Note::move(const QUrl &to, std::shared_ptr<Project> project, bool forceRewrite, QString *failure) {
    // A write running now ends before the file goes; a waiting one writes to the new place.
    const std::lock_guard guard(writeLock());
    QUrl destination = to;
    if (existsAt(destination) && !forceRewrite) {
        if (!project)
            project = Storage::shared().getProjectByNote(destination);
        if (!project)
            return false;
        destination = NameHelper::getUniqueFileName(title(), 1, *project, pathExtension(url()));
    }
    try {
        FileMove::moveItem(url().toLocalFile(), destination.toLocalFile());
    } catch (const PosixError &error) {
        Log::line(error.localizedDescription());
        if (failure)
            *failure = error.localizedDescription();
        return false;
    }

    const QString oldName = fileName();
    removeCacheForPreviewImages();
    const bool wasPinned = isPinned();
    if (wasPinned)
        removePin(true);
    overwrite(destination);
    if (wasPinned)
        addPin(true);
    Log::line(QStringLiteral("File moved from \"") + oldName + QStringLiteral("\" to \"") + fileName() + u'"');
    return true;
}

QUrl Note::getNewURL(const QString &name) const {
    return appendingPathComponent(deletingLastPathComponent(url()),
                                  withoutColonsAndSlashes(name) + u'.' + pathExtension(url()));
}

void Note::rename(const QString &to) {
    const QString ext = pathExtension(url());
    QString candidate = to;
    int counter = 1;
    while (project()->fileExist(candidate, ext)) {
        // The note already has this name, or a numbered form of it.
        if (startsWith(fileName(), candidate))
            return;
        candidate = nextCandidate(candidate, counter);
    }

    // Locked after its waiting writes, before it moves: the pack that moves holds every edit, and
    // the note is never left with its open copy while its name says locked pack.
    if (isUnlocked() && !lock())
        return;
    const std::lock_guard guard(writeLock());
    const bool wasPinned = isPinned();
    const QUrl destination = getNewURL(candidate);
    removePin(true);
    // move() points the note at the place it went to.
    move(destination, nullptr, false);
    if (wasPinned)
        addPin(true);
}

std::optional<QString> Note::getAutoRenameTitle() {
    const SettingsFilesNaming naming = UserDefaultsManagement::naming();
    if (naming != SettingsFilesNaming::autoRename && naming != SettingsFilesNaming::autoRenameNew)
        return std::nullopt;
    if (naming == SettingsFilesNaming::autoRenameNew && isOlderThan30Seconds(creationDate()))
        return std::nullopt;
    if (contentString().startsWith(QLatin1String("---")))
        loadPreviewInfo();

    QString wanted = withoutHeadingMarker(withoutColonsAndSlashes(title()));
    if (Graphemes::count(wanted) > autoRenameLength)
        wanted = wanted.left(Graphemes::offsetOf(wanted, autoRenameLength));
    if (wanted == fileName() || wanted.isEmpty() || isEncrypted() || project()->fileExist(wanted, pathExtension(url())))
        return std::nullopt;
    return wanted;
}

QString Note::getDupeName() const {
    static const RegularExpression copySuffix(QStringLiteral("(.+)\\sCopy\\s(\\d)+$"),
                                              RegularExpression::Option::caseInsensitive);
    QString base = lastPathComponentWithoutExtension(url());
    if (const auto match = copySuffix.firstMatch(base, TextRange(0, base.size()))) {
        const TextRange name = match->range(1);
        base = base.mid(name.location, name.length);
    }
    if (!base.endsWith(QLatin1String(" Copy")))
        base += QLatin1String(" Copy");
    return lastPathComponentWithoutExtension(NameHelper::getUniqueFileName(base, 1, *project(), pathExtension(url())));
}

std::optional<QList<QUrl>> Note::removeFile(bool completely) {
    const std::lock_guard guard(writeLock());
    if (!existsAt(url()))
        return std::nullopt;

    if (isTrash() || completely) {
        try {
            FileMove::removeItem(url().toLocalFile());
        } catch (const PosixError &error) {
            logRemoveError(url(), error);
            // The note is still there, so are the files it shows.
            return std::nullopt;
        }
        // Gone for good: a write still waiting must not bring the file back.
        dropPendingWrites();
        if (container() == NoteContainer::none) {
            for (const AttachmentDetails &attachment : getImagesAndFiles(content())) {
                // Only this note's own files: links are outside input, and others may share a file.
                if (!isInOwnAttachmentFolder(*this, attachment.url) || isLinkedByAnotherNote(*this, attachment.url))
                    continue;
                try {
                    FileMove::removeItem(attachment.url.toLocalFile());
                } catch (const PosixError &) {
                }
            }
        }
        return std::nullopt;
    }

    const QUrl oldUrl = url();
    if (const std::optional<QUrl> place = Storage::shared().trashItem(oldUrl)) {
        if (const std::shared_ptr<Project> trash = Storage::shared().getDefaultTrash())
            moveImages(trash);
        try {
            FileMove::moveItem(oldUrl.toLocalFile(), place->toLocalFile());
        } catch (const PosixError &error) {
            Log::line(QStringLiteral("Trash error: ") + error.localizedDescription());
            return std::nullopt;
        }
        overwrite(*place);
        return QList<QUrl>{*place, oldUrl};
    }

    QFile file(oldUrl.toLocalFile());
    if (!file.moveToTrash()) {
        Log::line(QStringLiteral("Trash error: ") + file.errorString());
        return std::nullopt;
    }
    // After a successful move the file object names the item's place in the Trash.
    if (file.fileName().isEmpty() || file.fileName() == oldUrl.toLocalFile())
        return std::nullopt;
    const QUrl place = QUrl::fromLocalFile(file.fileName());
    overwrite(place);
    return QList<QUrl>{place, oldUrl};
}

void Note::remove() {
    if (isTrash() || isEmpty()) {
        removeFile(false);
        if (isPinned())
            removePin(true);
        return;
    }
    if (const std::optional<QList<QUrl>> moved = removeFile(false)) {
        setUrl(moved->first());
        parseURL(true);
    }
}

bool Note::isEmpty() const {
    return contentLength() == 0 && !isEncrypted();
}
