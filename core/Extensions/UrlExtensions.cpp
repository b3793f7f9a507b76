/*
 * Reads what the file system and the file name tell about a URL: extended attributes, type by
 * extension, size, dates and permissions, plus values from its query. The attribute calls turn the
 * URL into a local path and hand it to ExtendedAttributes; the hidden checks build on them and
 * swallow their exceptions. Type questions go through one extension lookup and never touch the
 * disk. Size and attribute questions all end in one statx call, which reports failure as an absent
 * value.
 */
#include "core/Extensions/UrlExtensions.h"

#include "platform/ExtendedAttributes.h"

#include <QFile>
#include <QMimeDatabase>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>

namespace ExtendedAttributeName {
const QString hiddenDirectory = QStringLiteral("es.quirn.hidden.dir");
const QString cursor = QStringLiteral("co.dorvek.quirnel.cursor");
const QString creationDate = QStringLiteral("es.quirn.creationDate");
}

namespace {

// Empty for a URL that is not a local file.
QString pathOf(const QUrl &url) {
    return url.toLocalFile();
}

// The marker's text, or absent on any error or bytes that are not UTF-8.
std::optional<QString> hiddenMarker(const QUrl &url) {
    QByteArray bytes;
    try {
        bytes = extendedAttribute(url, ExtendedAttributeName::hiddenDirectory);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    // The bytes are decoded when the result becomes a QString, so hasError() must be asked after
    // that line.
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Extension of the last path component; a leading dot starts a name, not an extension.
QString pathExtension(const QUrl &url) {
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz"; ".profile" has its only dot at 0 and gives nothing.
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

// Matched by the file name only: a probe name carrying just the extension.
std::optional<QMimeType> mimeTypeForExtension(const QUrl &url) {
    const QString extension = pathExtension(url);
    if (extension.isEmpty())
        return std::nullopt;
    static const QMimeDatabase database;
    const QMimeType type =
        database.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    // The database answers an unknown extension with its default type, which counts here as no
    // type.
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type;
}

// In UTC: the same moment as local time, without the time zone lookup that local time costs
// per date (a listing makes two per file).
QDateTime dateOf(const statx_timestamp &stamp) {
    // 1 s and 500000000 ns give 1000 + 500 = 1500 ms; anything finer than a millisecond is cut
    // off.
    return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

} // namespace

QByteArray extendedAttribute(const QUrl &url, const QString &name) {
    return ExtendedAttributes::get(pathOf(url), name);
}

void setExtendedAttribute(const QUrl &url, const QByteArray &value, const QString &name) {
    ExtendedAttributes::set(pathOf(url), name, value);
}

void removeExtendedAttribute(const QUrl &url, const QString &name) {
    ExtendedAttributes::remove(pathOf(url), name);
}

QStringList listExtendedAttributes(const QUrl &url) {
    return ExtendedAttributes::list(pathOf(url));
}

bool isHidden(const QUrl &url) {
    // An absent marker compares unequal to any text, so a failed read answers false here and in
    // hasNonHiddenBit; both can be false for one folder, but never both true on the same marker.
    return hiddenMarker(url) == QStringLiteral("true");
}

bool hasNonHiddenBit(const QUrl &url) {
    return hiddenMarker(url) == QStringLiteral("false");
}

bool isVideo(const QUrl &url) {
    const auto type = mimeTypeForExtension(url);
    if (!type)
        return false;
    const auto isVideoName = [](const QString &name) { return name.startsWith(QStringLiteral("video/")); };
    if (isVideoName(type->name()))
        return true;
    // A type not named "video/" itself still counts when it derives from one that is; mimeType()
    // reports only the type's own name.
    for (const QString &ancestor : type->allAncestors())
        if (isVideoName(ancestor))
            return true;
    return false;
}

QString mimeType(const QUrl &url) {
    const auto type = mimeTypeForExtension(url);
    return type ? type->name() : QStringLiteral("application/octet-stream");
}

std::optional<FileAttributes> attributes(const QUrl &url) {
    const QString path = pathOf(url);
    if (path.isEmpty())
        return std::nullopt;
    return attributesAt(AT_FDCWD, path);
}

// A relative name is looked up in `folder`; an absolute one ignores it, which is how attributes()
// passes a full path with AT_FDCWD.
std::optional<FileAttributes> attributesAt(int folder, const QString &name) {
    struct statx info {};
    const unsigned int wanted = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME;
    // Links are not followed: a link is described itself, so one with a missing target still has
    // attributes.
    if (::statx(folder, QFile::encodeName(name).constData(), AT_SYMLINK_NOFOLLOW, wanted, &info) != 0)
        return std::nullopt;

    FileAttributes result;
    switch (info.stx_mode & S_IFMT) {
    case S_IFREG: result.type = FileAttributes::Type::regular; break;
    case S_IFDIR: result.type = FileAttributes::Type::directory; break;
    case S_IFLNK: result.type = FileAttributes::Type::symbolicLink; break;
    default: result.type = FileAttributes::Type::other; break;
    }
    // Keeps the permission, set-id and sticky bits and drops the type bits: 0100644 becomes 0644.
    result.posixPermissions = info.stx_mode & 07777;
    // The mask tells which fields were really filled in. Some file systems keep no birth time, and
    // then creationDate stays as it was constructed instead of becoming 1970.
    if (info.stx_mask & STATX_SIZE)
        result.size = info.stx_size;
    if (info.stx_mask & STATX_MTIME)
        result.modificationDate = dateOf(info.stx_mtime);
    if (info.stx_mask & STATX_BTIME)
        result.creationDate = dateOf(info.stx_btime);
    return result;
}

std::uint64_t fileSize(const QUrl &url) {
    const auto found = attributes(url);
    // An empty file and an unreadable one both give 0; use attributes() to tell them apart.
    return found ? found->size : 0;
}

std::optional<QString> queryItemValue(const QUrl &url, const QString &name) {
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // Split the encoded query ourselves: an item without "=" has no value, and an encoded
    // "&" or "=" inside a value must not split it.
    const QString query = url.query(QUrl::FullyEncoded);
    // Split first, decode after: "a=1%262&b" yields the items "a=1%262" and "b", and the value of
    // "a" is "1&2".
    for (const QString &item : query.split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString itemName = QUrl::fromPercentEncoding((equals < 0 ? item : item.left(equals)).toUtf8());
        if (itemName != name)
            continue;
        // The first item with the name decides, even when a later one has a value. "b" gives
        // nothing, while "b=" gives an empty text.
        if (equals < 0)
            return std::nullopt;
        // Only the first "=" separates, so "a=x=y" has the value "x=y". A "+" stays a plus sign.
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}
