// The attachment files of a note: where they live, their names, and how they follow the note.
#include "core/Business/Note.h"

#include "core/Business/ImageFormat.h"
#include "core/Business/ImagesProcessor.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/NewFileWriting.h"
#include "core/Extensions/PercentEncoding.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlImageType.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/Log.h"
#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Falls back to the plain path when it cannot be encoded, so a link can still be built.
QString pathEncoded(const QString &path) {
    return addingPercentEncoding(path, PercentEncodingSet::urlPathAllowed).value_or(path);
}

// A leading "/" joins like any other component.
QUrl joined(const QUrl &base, const QString &name) {
    // Exactly one slash ends up between the parts: "/notes/" and "/i/a.png" give "/notes/i/a.png".
    QString path = base.toLocalFile();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    qsizetype start = 0;
    while (start < name.size() && name[start] == u'/')
        ++start;
    return QUrl::fromLocalFile(path + u'/' + name.mid(start));
}

}

QString Note::getAttachPrefix(const std::optional<QUrl> &url) const {
    return !url || isImage(*url) ? QStringLiteral("i/") : QStringLiteral("files/");
}

// The folder is chosen from the bytes, whereas getAttachPrefix() has only the URL to go by.
QUrl Note::getAttachDirectory(const QByteArray &data) const {
    if (isTextBundle())
        return appendingPathComponent(getURL(), QStringLiteral("assets"));
    const QString folder = imageFormatGet(data) == ImageFormat::unknown ? QStringLiteral("files") : QStringLiteral("i");
    return appendingPathComponent(project()->url, folder);
}

QString Note::getFileName(const QUrl &dst, const std::optional<QString> &preferredName) const {
    QString candidate = preferredName ? plainFileName(*preferredName) : QString();
    if (candidate.isEmpty())
        candidate = ImagesProcessor::newUuidName(QString()).chopped(1);
    // The dot must not come first: "photo.png" gives "png", but ".hidden" has no extension and is
    // treated as a bare name.
    const qsizetype dot = candidate.lastIndexOf(u'.');
    const QString extension = dot > 0 ? candidate.mid(dot + 1) : QString();
    // A taken name is replaced whole, not numbered: only the extension of "photo.png" survives in
    // the new name. Each new candidate is tested again.
    while (ImagesProcessor::isTaken(dst, candidate)) {
        candidate = ImagesProcessor::newUuidName(extension);
        if (extension.isEmpty())
            candidate.chop(1);
    }
    return candidate;
}

// Gives the file's new URL and its path relative to the project folder, or nothing on failure, in
// which case callers leave the links to that file as they were.
std::optional<std::pair<QUrl, QString>> Note::transferAttachment(const QUrl &from, const std::shared_ptr<Project> &to,
                                                                 bool copy) {
    const QString prefix = getAttachPrefix(from);
    const QUrl destination = QUrl::fromLocalFile(to->url.toLocalFile() + u'/' + prefix);
    // A move into the folder the file is already in is a success without touching the disk. A copy
    // goes on, because it needs a file of its own.
    if (!copy && standardized(deletingLastPathComponent(from)).path() == standardized(destination).path())
        return std::pair{from, prefix + lastPathComponent(from)};

    const QString folder = destination.toLocalFile();
    // mkdir() makes one level only, so the project's folder must exist already. Its result is not
    // tested here; a missing folder shows up as a failed transfer below. The attribute is set only
    // on a folder that was absent before.
    if (!QFileInfo::exists(folder)) {
        QDir().mkdir(folder);
        try {
            setExtendedAttribute(destination, QByteArrayLiteral("true"), ExtendedAttributeName::hiddenDirectory);
        } catch (const std::exception &) {
            // The folder is then listed like any other; the files still move.
        }
    }

    std::optional<QString> name = ImagesProcessor::getFileName(from, destination, pathExtension(from));
    if (!name)
        return std::nullopt;
    const QUrl target = appendingPathComponent(destination, *name);
    QString error;
    const bool done = copy ? copyToNewFile(from.toLocalFile(), target.toLocalFile(), error)
                           : moveToNewFile(from.toLocalFile(), target.toLocalFile(), error);
    if (!done) {
        Log::line(QStringLiteral("Attachment transfer error: ") + error);
        return std::nullopt;
    }
    return std::pair{target, prefix + *name};
}

// The file goes first and the text follows, so a failed transfer leaves the links pointing at the
// old place.
void Note::move(const QUrl &from, const QString &imagePath, const std::shared_ptr<Project> &to, bool copy) {
    const auto moved = transferAttachment(from, to, copy);
    if (!moved)
        return;
    // Matching from "](" to ")" takes whole link targets only: "i/my pic.png" is sought as
    // "](i/my%20pic.png)", and a longer path that merely begins the same is left alone.
    const QString oldLink = QStringLiteral("](") + pathEncoded(imagePath) + u')';
    const QString newLink = QStringLiteral("](") + pathEncoded(moved->second) + u')';
    if (oldLink == newLink)
        return;
    modifyContent([&](AttributedString &text) {
        // The search resumes behind the inserted link, whose length may differ from the old one's.
        for (qsizetype at = text.string().indexOf(oldLink); at >= 0; at = text.string().indexOf(oldLink, at + newLink.size()))
            text.replaceCharacters(TextRange(at, oldLink.size()), newLink);
    });
}

void Note::moveImages(const std::shared_ptr<Project> &to, const std::shared_ptr<Project> &from) {
    if (container() != NoteContainer::none || !to)
        return;
    // An unloaded, empty text would show no attachments, so it is read before the scan.
    if (!isLoaded() && contentLength() == 0)
        forceReload();

    struct Found {
        qsizetype location;
        AttachmentDetails details;
    };
    QList<Found> found;
    const AttributedString text = content();
    text.enumerateAttribute(AttributedStringKey::attachmentUrl, TextRange(0, text.length()),
                            [&](const QVariant &value, TextRange run, bool &) {
                                if (value.isNull())
                                    return;
                                // One run may cover several characters, each with its own details:
                                // location 4 with length 2 looks at 4 and 5.
                                for (qsizetype i = run.location; i < run.location + run.length; ++i)
                                    if (const auto details = ::getMeta(text, i))
                                        found.append({i, *details});
                            });

    // Keyed by the old URL, so a file that appears twice in the text is transferred once; after a
    // move, a second attempt would no longer find it at the old place.
    QHash<QUrl, std::pair<QUrl, QString>> moved;
    QList<std::pair<qsizetype, std::pair<QUrl, QString>>> changes;
    for (const Found &item : found) {
        Storage::shared().hideImages(joined(to->url, item.details.path).toLocalFile(),
                                     joined(to->url, item.details.path).toLocalFile());
        std::optional<std::pair<QUrl, QString>> result;
        if (const auto known = moved.constFind(item.details.url); known != moved.constEnd()) {
            result = *known;
        } else {
            // Without `from` the note's current project is asked, so a caller that has already
            // reassigned the note must pass the old one. A file that other notes there still use
            // is copied, otherwise it is moved.
            const std::shared_ptr<Project> source = from ? from : project();
            const bool shared = source && source->countNotes(item.details.url, this) > 0;
            result = transferAttachment(item.details.url, to, shared);
        }
        // A failed file keeps its old URL and path while the remaining ones go on.
        if (!result)
            continue;
        moved.insert(item.details.url, *result);
        changes.append({item.location, *result});
    }
    if (moved.isEmpty())
        return;

    // Only attributes change, never characters, so the locations gathered from the earlier text
    // stay right through the whole loop.
    modifyContent([&](AttributedString &edited) {
        for (const auto &[location, target] : changes) {
            edited.addAttribute(AttributedStringKey::attachmentUrl, target.first, TextRange(location, 1));
            edited.addAttribute(AttributedStringKey::attachmentPath, target.second, TextRange(location, 1));
        }
    });
    // An absent list stays absent rather than becoming empty, and URLs that were not transferred
    // are kept.
    const auto renewed = [&](const std::optional<QList<QUrl>> &urls) -> std::optional<QList<QUrl>> {
        if (!urls)
            return urls;
        QList<QUrl> result = *urls;
        for (QUrl &url : result)
            if (const auto known = moved.constFind(url); known != moved.constEnd())
                url = known->first;
        return result;
    };
    setImageUrl(renewed(imageUrl()));
    setAttachments(renewed(attachments()));
    // The files are already in their new places, so the changed paths must reach the disk. The
    // note is registered only after a successful save, and only if a shared pointer owns it.
    if (save())
        if (const auto self = weak_from_this().lock())
            Storage::shared().add(self);
}

std::optional<QUrl> Note::getAttachmentFileUrl(const QString &name) const {
    if (name.isEmpty())
        return std::nullopt;
    if (name.startsWith(QStringLiteral("http://")) || name.startsWith(QStringLiteral("https://"))) {
        const QUrl url(name);
        return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
    }
    // For an encrypted note "i/a.png" is looked up in the project folder even if the note is a
    // TextBundle; its other names, such as "assets/a.png", still resolve inside the bundle.
    if (isEncrypted() && (name.startsWith(QStringLiteral("/i/")) || name.startsWith(QStringLiteral("i/"))))
        return joined(project()->url, name);
    return joined(isTextBundle() ? getURL() : project()->url, name);
}

std::optional<QUrl> Note::getCacheForPreviewImage(const QUrl &url) const {
    const auto base = PrivateTempFolder::path();
    // The whole URL becomes a single file name: its slashes are percent-encoded, so they make no
    // subfolders below "Preview".
    const auto name = addingPercentEncoding(url.toString(QUrl::FullyEncoded), PercentEncodingSet::urlHostAllowed);
    if (!base || !name)
        return std::nullopt;
    return QUrl::fromLocalFile(*base + QStringLiteral("/Preview/") + *name);
}

void Note::removeCacheForPreviewImages() {
    // Must come before imageUrl() is read, since the list decides which files are removed; an
    // absent list removes none.
    loadPreviewInfo();
    for (const QUrl &url : imageUrl().value_or(QList<QUrl>())) {
        if (const auto cache = getCacheForPreviewImage(url); cache && QFileInfo::exists(cache->toLocalFile()))
            QFile::remove(cache->toLocalFile());
    }
}
