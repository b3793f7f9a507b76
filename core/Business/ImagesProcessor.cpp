/*
 * Writes attachment bytes to a new file near a note and returns the relative link to it. writeFile
 * picks the folder, getFileName proposes a name that isTaken does not find there, and
 * writeUnderFreeName creates the file, changing to a fresh UUID name if the proposed one was taken
 * in between. The file keeps its plain name on disk; only the returned link is encoded.
 */
#include "core/Business/ImagesProcessor.h"

#include "core/Business/ImageFormat.h"
#include "core/Business/Note.h"
#include "core/Business/NoteAttachment.h"
#include "core/Business/Project.h"
#include "core/Extensions/NewFileWriting.h"
#include "core/Extensions/PercentEncoding.h"
#include "core/Extensions/UrlImageType.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace {

QString queryEncoded(const QString &name) {
    return addingPercentEncoding(name, PercentEncodingSet::urlQueryAllowed).value_or(name);
}

// A dot at position 0 starts a hidden name, not an extension: "a.tar.gz" gives "gz", ".profile"
// gives an empty text.
QString extensionOf(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// Tries names until one is created: another writer may take a free name first.
std::optional<QString> writeUnderFreeName(const QByteArray &data, const std::optional<QUrl> &url, const QUrl &folder,
                                          const std::optional<QString> &ext, QString &error) {
    std::optional<QString> name = ImagesProcessor::getFileName(url, folder, ext);
    for (int attempt = 0; name && attempt < 8; ++attempt) {
        if (writeNewFile(appendingPathComponent(folder, *name).toLocalFile(), data, error))
            return name;
        // The write failed though the name is still free, so trying another name would not help.
        if (!ImagesProcessor::isTaken(folder, *name))
            return std::nullopt;
        name = ImagesProcessor::newUuidName(extensionOf(*name));
    }
    return std::nullopt;
}

}

QString ImagesProcessor::newUuidName(const QString &ext) {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() + u'.' + ext;
}

// True as soon as either name is there. exists() is false for a dangling link, hence the isSymLink
// check.
bool ImagesProcessor::isTaken(const QUrl &folder, const QString &name) {
    for (const QString &candidate : {name, name + QStringLiteral(".icloud")}) {
        const QFileInfo info(appendingPathComponent(folder, candidate).toLocalFile());
        if (info.exists() || info.isSymLink())
            return true;
    }
    return false;
}

std::optional<QString> ImagesProcessor::getFileName(const std::optional<QUrl> &from, const QUrl &to,
                                                    const std::optional<QString> &ext) {
    // Without a source, the folder's own address goes through the scheme check.
    const QString address = (from ? *from : to).toString(QUrl::FullyEncoded);
    const bool isWeb = address.startsWith(QStringLiteral("http://")) || address.startsWith(QStringLiteral("https://"));
    if (!isWeb && !address.startsWith(QStringLiteral("file://")))
        return std::nullopt;

    QString extension = ext.value_or(QStringLiteral("jpg"));
    QString candidate;
    if (from) {
        // A web address is no file name: its last path component is, made plain like any other.
        candidate = plainFileName(lastPathComponent(*from));
        // A name from the source brings its own extension, which overrides `ext`: "photo.png"
        // stays png with `ext` "jpg", even when it is taken and a UUID replaces it. A web address
        // without a last component keeps `ext`.
        if (!candidate.isEmpty() || !isWeb)
            extension = extensionOf(candidate);
    }
    if (candidate.isEmpty())
        candidate = newUuidName(extension);
    while (isTaken(to, candidate))
        candidate = newUuidName(extension);
    return candidate;
}

std::optional<QString> ImagesProcessor::writeFile(const QByteArray &data, const std::optional<QUrl> &url,
                                                  const Note &note, const std::optional<QString> &ext) {
    QString error;
    if (note.isTextBundle()) {
        // Counts only when the source yields no name; bytes of no known kind then give the
        // extension "unknown".
        const QString extension = ext.value_or(rawValue(imageFormatGet(data)));
        const QUrl folder = appendingPathComponent(note.getURL(), QStringLiteral("assets"));
        NoteAttachment::createDirectoryIfNeeded(folder);
        const std::optional<QString> name = writeUnderFreeName(data, url, folder, extension, error);
        if (!name) {
            Log::line(error);
            return std::nullopt;
        }
        return QStringLiteral("assets/") + queryEncoded(*name);
    }

    const QString prefix = !url || isImage(*url) ? QStringLiteral("i/") : QStringLiteral("files/");
    const QUrl folder = QUrl::fromLocalFile(note.project()->url.toLocalFile() + u'/' + prefix);
    // Makes this one level only, and answers false for a folder that already exists.
    QDir().mkdir(folder.toLocalFile());
    const std::optional<QString> name = writeUnderFreeName(data, url, folder, ext, error);
    if (!name) {
        Log::line(error);
        return std::nullopt;
    }
    return prefix + queryEncoded(*name);
}
