#include "core/Business/PreviewPage.h"

#include "core/Business/Note.h"
#include "core/Business/NoteAttachment.h"
#include "core/Extensions/HtmlEntities.h"
#include "core/Extensions/ImageExtensions.h"
#include "core/Extensions/PercentEncoding.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlImageType.h"
#include "core/Extensions/UrlPaths.h"
#include "core/RegularExpression.h"
#include "platform/Log.h"
#include "platform/PathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QHash>
#include <QImageIOHandler>
#include <QImageReader>
#include <QRegularExpression>
#include <QSize>

#include <array>
#include <functional>
#include <mutex>

namespace {

// One image tag up to its first source on the same line: "<img", what stands before "src=",
// then the quoted source. Writers keep the part before "src=" and the rest of the tag.
struct ImageTag {
    TextRange range;
    QString fullText;
    QString beforeSource; // " " for the tags the Markdown renderer writes
    QString afterSource;  // the rest of the tag, up to its ">"
    QString address;      // the source with character references decoded
};

// A tag never reaches past its own ">", so a tag without a source (raw HTML, or a placard's
// left-over "<img ") cannot swallow the next image on the line.
const RegularExpression &imageTagRegex() {
    static const RegularExpression regex(QStringLiteral("<img([^>\\r\\n]*?)src=\"([^\"]*)\""));
    return regex;
}

std::optional<QList<ImageTag>> imageTags(const QString &html) {
    const RegularExpression &regex = imageTagRegex();
    if (!regex.isValid()) {
        Log::line(QStringLiteral("Images regex: ") + regex.pattern());
        return std::nullopt;
    }
    QList<ImageTag> tags;
    if (!html.contains(QLatin1String("<img")))
        return tags;
    regex.enumerateMatches(html, TextRange(0, html.size()), [&](const RegexMatch &match, bool &) {
        const TextRange whole = match.range();
        const TextRange before = match.range(1);
        const TextRange source = match.range(2);
        const qsizetype close = html.indexOf(u'>', whole.upperBound());
        const qsizetype restEnd = close < 0 ? html.size() : close;
        tags.append({whole, html.mid(whole.location, whole.length), html.mid(before.location, before.length),
                     html.mid(whole.upperBound(), restEnd - whole.upperBound()),
                     decodingHtmlEntities(html.mid(source.location, source.length))});
    });
    return tags;
}

bool isWebAddress(const QString &address) {
    return address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"));
}

using TagRewrite = std::function<std::optional<QString>(const ImageTag &tag, const QString &relative)>;

// Each distinct tag text with a local address is handed to `rewrite` once, with the address
// percent-decoded; every occurrence of a text it answers for is replaced, in one pass over the
// HTML. Web addresses stay.
QString rewriteLocalTags(const QString &html, const TagRewrite &rewrite) {
    const std::optional<QList<ImageTag>> found = imageTags(html);
    if (!found)
        return html;
    const QList<ImageTag> &tags = *found;
    QHash<QString, std::optional<QString>> replacements;
    for (const ImageTag &tag : tags) {
        if (replacements.contains(tag.fullText))
            continue;
        if (isWebAddress(tag.address))
            replacements.insert(tag.fullText, std::nullopt);
        else
            replacements.insert(tag.fullText, rewrite(tag, removingPercentEncoding(tag.address).value_or(tag.address)));
    }
    QString result;
    qsizetype done = 0;
    for (const ImageTag &tag : tags) {
        const std::optional<QString> &replacement = replacements[tag.fullText];
        if (!replacement)
            continue;
        if (result.isEmpty())
            result.reserve(html.size() + html.size() / 8);
        result += QStringView(html).mid(done, tag.range.location - done);
        result += *replacement;
        done = tag.range.upperBound();
    }
    if (done == 0)
        return html;
    result += QStringView(html).mid(done);
    return result;
}

// What the page needs of a picture, read from its header: its EXIF orientation and its size as
// drawn, turned upright (empty when unknown).
struct ImageFacts {
    int orientation = 0;
    QSize size;
};

// EXIF orientation numbers of Qt's transformations, indexed by the transformation's bits.
// Upright reads as 0: Qt tells no orientation and orientation 1 apart, and both mean upright.
ImageFacts readFacts(const QString &path) {
    static constexpr std::array<int, 8> exif = {0, 2, 4, 3, 6, 7, 5, 8};
    QImageReader reader(path);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return {};
    const QImageIOHandler::Transformations turn = reader.transformation();
    const QSize stored = reader.size();
    return {exif[size_t(turn) & 7], turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored};
}

// The picture's proportions for the page to lay it out by before it has loaded, so a long page
// is not laid out again as each picture comes. "auto" lets the loaded picture's own proportions
// win, so the page shows what it showed without. None where the tag has a style of its own,
// which a second style attribute would lose.
QString proportions(const ImageTag &tag, const QSize &size) {
    static const QRegularExpression style(QStringLiteral("\\bstyle\\s*="), QRegularExpression::CaseInsensitiveOption);
    if (!size.isValid() || size.isEmpty() || tag.beforeSource.contains(style) || tag.afterSource.contains(style))
        return {};
    return QStringLiteral(" style=\"aspect-ratio: auto %1 / %2\"").arg(size.width()).arg(size.height());
}

// A file as last seen: a copy or what was read of a picture stays good while both stay so.
struct Stamp {
    qint64 size = -1;
    QDateTime modified;

    static Stamp of(const QFileInfo &info) { return info.exists() ? Stamp{info.size(), info.lastModified()} : Stamp{}; }
    bool operator==(const Stamp &other) const = default;
};

// What earlier pages learned of their images. A long note's preview is rendered again at every
// pause in typing, and reading each picture's orientation and copying it anew cost more than
// the rest of the page.
class ImageMemo {
public:
    static ImageMemo &shared() {
        static ImageMemo memo;
        return memo;
    }

    ImageFacts facts(const QString &path) {
        const Stamp stamp = Stamp::of(QFileInfo(path));
        {
            const std::lock_guard lock(m_lock);
            const auto known = m_facts.constFind(path);
            if (known != m_facts.constEnd() && known->first == stamp)
                return known->second;
        }
        const ImageFacts read = readFacts(path);
        const std::lock_guard lock(m_lock);
        m_facts.insert(path, {stamp, read});
        return read;
    }

    // Whether `target` still holds the copy of `source` made last time.
    bool copyStands(const QString &source, const QString &target) {
        const QFileInfo copy(target);
        if (copy.isSymLink())
            return false;
        const std::lock_guard lock(m_lock);
        const auto known = m_copies.constFind(target);
        return known != m_copies.constEnd() && known->source == source &&
               known->sourceStamp == Stamp::of(QFileInfo(source)) && known->copyStamp == Stamp::of(copy);
    }

    void copied(const QString &source, const QString &target) {
        const Copy made{source, Stamp::of(QFileInfo(source)), Stamp::of(QFileInfo(target))};
        const std::lock_guard lock(m_lock);
        m_copies.insert(target, made);
    }

private:
    struct Copy {
        QString source;
        Stamp sourceStamp;
        Stamp copyStamp;
    };
    std::mutex m_lock;
    QHash<QString, std::pair<Stamp, ImageFacts>> m_facts;
    QHash<QString, Copy> m_copies;
};

// No link inside the page folder leads the copy elsewhere: every folder on the way that exists
// must be a real folder.
bool isPlainFolderPath(const QString &pageFolder, const QString &target) {
    const QString relative = QDir(pageFolder).relativeFilePath(QFileInfo(target).path());
    if (relative == QLatin1String("."))
        return true;
    QString path = pageFolder;
    for (const QString &component : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + component;
        const QFileInfo info(path);
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            return false;
        if (!info.exists())
            return true;
    }
    return true;
}

// The image copied to its place in the page folder, replacing the previous copy; failures leave
// the page without it.
void copyImageInto(const QString &source, const QString &target, const QString &pageFolder) {
    if (!isPlainFolderPath(pageFolder, target) || !QDir().mkpath(QFileInfo(target).path()))
        return;
    if (ImageMemo::shared().copyStands(source, target))
        return;
    const QFileInfo existing(target);
    if (existing.isSymLink() || existing.isFile()) {
        // The page folder may be the note's own folder: never remove the image being copied.
        if (!existing.isSymLink() && existing.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
            return;
        QFile::remove(target);
    }
    if (QFile::copy(source, target))
        ImageMemo::shared().copied(source, target);
}

} // namespace

QString PreviewPage::loadAttachments(const QString &html, const Note &note, bool showButton) {
    const std::optional<QList<QUrl>> attachments = note.attachments();
    if (!attachments || attachments->isEmpty())
        return html;
    return loadAttachments(html, note, showButton, mainEditorInset().has_value());
}

QString PreviewPage::loadAttachments(const QString &html, const Note &note, bool showButton, bool withMainEditor) {
    const std::optional<QList<QUrl>> attachments = note.attachments();
    if (!attachments || attachments->isEmpty())
        return html;
    const QString folder = imagesFolder(note).toLocalFile();
    // Placards are drawn at the main editor's font; without an editor the tags stay.
    if (folder.isEmpty() || !withMainEditor)
        return html;
    return rewriteLocalTags(html, [&](const ImageTag &tag, const QString &relative) -> std::optional<QString> {
        const std::optional<QString> path = pathInside(folder, relative);
        if (!path)
            return std::nullopt;
        const QUrl url = QUrl::fromLocalFile(*path);
        if (isImage(url) || isVideo(url))
            return std::nullopt;
        const std::optional<QByteArray> jpeg = jpgData(NoteAttachment(url).getAttachmentImage());
        if (!jpeg)
            return std::nullopt;
        if (!showButton)
            return QStringLiteral("<img") + tag.beforeSource;
        return QStringLiteral("<img class=\"attachment\" data-url=\"") + path->toHtmlEscaped() + u'"' +
               tag.beforeSource + QStringLiteral("src=\"data:image;base64,") + QString::fromLatin1(jpeg->toBase64()) +
               u'"';
    });
}

void PreviewPage::copyImage(const ImageCopy &copy, const QString &pageFolder) {
    copyImageInto(copy.source, copy.target, QDir::cleanPath(pageFolder));
}

QString PreviewPage::loadImages(const QUrl &imagesStorage, const QString &html, const QUrl &at, bool web,
                               bool deferred, QList<ImageCopy> *copiesLater) {
    const QString folder = imagesStorage.toLocalFile();
    const QString pageFolder = QDir::cleanPath(at.toLocalFile());
    if (folder.isEmpty() || pageFolder.isEmpty())
        return html;
    return rewriteLocalTags(html, [&](const ImageTag &tag, const QString &relative) -> std::optional<QString> {
        // Both places are confined: an address that climbs out of the note's folder copies,
        // removes and rewrites nothing.
        const std::optional<QString> source = pathInside(folder, relative);
        const std::optional<QString> target = pathInside(pageFolder, relative);
        if (!source || !target || !isImage(QUrl::fromLocalFile(*source)))
            return std::nullopt;
        // Nor is anything read through a link that leads out of the folder, dangles or loops:
        // the tag is rewritten as for a missing image.
        const bool confined = PathContainment::isFileInside(*source, folder);
        if (confined && copiesLater)
            copiesLater->append({*source, *target, folder});
        else if (confined)
            copyImageInto(*source, *target, pageFolder);

        const QString address = web ? QStringLiteral("i/") + lastPathComponent(QUrl::fromLocalFile(*source))
                                    : tag.address.startsWith(u'/') ? tag.address.mid(1) : tag.address;
        const ImageFacts facts = confined ? ImageMemo::shared().facts(*source) : ImageFacts();
        const QString ratio = proportions(tag, facts.size);
        // Only a picture whose place is known waits: one without would move the page when it comes.
        const bool waits = deferred && !ratio.isEmpty();
        return QStringLiteral("<img data-orientation=\"") + QString::number(facts.orientation) +
               QStringLiteral("\" class=\"quirnel-preview\"") + tag.beforeSource +
               (waits ? QStringLiteral("data-src=\"") : QStringLiteral("src=\"")) + address.toHtmlEscaped() + u'"' + ratio;
    });
}
